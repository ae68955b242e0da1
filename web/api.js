// The explorer's API, as the page uses it: every picture and every code
// comes from the server, which draws them with the same core as the CLI.

export const GridCount = 24;
// The server's bound on one grid's frame pixels: 48 logos of 1024 x 512.
export const MaxGridPixels = 48 * 1024 * 512;

function query(params) {
  const search = new URLSearchParams();
  for (const [name, value] of Object.entries(params)) {
    if (value !== undefined && value !== null) search.set(name, String(value));
  }
  return search.toString();
}

async function getJson(path, params) {
  const response = await fetch(`${path}?${query(params)}`);
  const body = await response.json().catch(() => ({ error: `HTTP ${response.status}` }));
  if (!response.ok) {
    const error = new Error(body.error || `HTTP ${response.status}`);
    error.status = response.status;
    error.retryAfter = Number(response.headers.get('Retry-After') || 0);
    throw error;
  }
  return body;
}

// Tries again while the server says it is busy (503 with Retry-After).
async function patiently(call) {
  for (let attempt = 0; ; attempt += 1) {
    try {
      return await call();
    } catch (error) {
      if (error.status !== 503 || attempt >= 20) throw error;
      await new Promise((done) => setTimeout(done, 1000 * Math.max(1, error.retryAfter)));
    }
  }
}

export function fetchGrid({ title, seed, scale, styles }) {
  return patiently(() => getJson('/api/grid', {
    title: title || undefined,
    seed,
    count: GridCount,
    style: styles === 'random' ? 'random' : undefined,
    scale,
  }));
}

export function fetchVariations({ title, code, parts, seed, scale, count = GridCount - 1 }) {
  return patiently(() => getJson('/api/vary', { title, code, parts, seed, count, scale }));
}

export function logoUrl(title, code, scale, download = false) {
  return `/api/logo.png?${query({ title, code, scale, download: download ? 1 : undefined })}`;
}

export function zipUrl(title, code) {
  return `/api/logo.zip?${query({ title, code })}`;
}

// A fresh batch seed, unsigned 32-bit.
export function freshSeed() {
  const words = new Uint32Array(1);
  crypto.getRandomValues(words);
  return words[0];
}
