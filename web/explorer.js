// The explorer page: a grid of logos, one opened large with its parts to
// lock and vary, its style, the CLI command that renders it and downloads.
// Its state lives in the URL (url_state.js); every picture and code comes
// from the server (api.js).
import { GridCount, MaxGridPixels, fetchGrid, fetchVariations, freshSeed, logoUrl, zipUrl } from './api.js';
import { Parts, gridKey, readState, writeState } from './url_state.js';

const $ = (id) => document.getElementById(id);
const grid = $('grid');
const dialog = $('detail');
const status = $('status');

const MaxFrameSide = 8192;
const MaxFramePixels = 8192 * 4096;
const ShadowKinds = ['none', 'drop', 'full'];
const ShadowSizes = ['', 'thin', 'medium', 'large', 'epic'];
const LockLabels = {
  font: 'Font', palette: 'Palette', colours: 'Colours', layout: 'Layout',
  layers: 'Layers', shadow: 'Shadow', gaps: 'Gaps', style: 'Style',
};

let state = readState(location.search);
let shownKey = null;   // the grid the page shows
let tiles = [];        // its tiles: {title, code, font, losses, lost}
let shownScale = 4;    // the scale its tiles were rendered at
let loading = 0;       // the latest grid request; older answers are dropped

// ---- Codes --------------------------------------------------------------

// A code's parts: "K.S.F.P.L.C.Y.G[@faces][~style]", the style after the
// last '~' as the core splits it.
function splitCode(code) {
  const tilde = code.lastIndexOf('~');
  const base = tilde >= 0 ? code.slice(0, tilde) : code;
  const style = tilde >= 0 ? code.slice(tilde + 1) : '';
  const at = base.indexOf('@');
  const numbers = (at >= 0 ? base.slice(0, at) : base).split('.');
  const faces = at >= 0 ? base.slice(at + 1).split('+') : [];
  return { base, style, numbers, font: faces[0] || '', fallbacks: faces.slice(1) };
}

function withStyle(code, style) {
  const { base } = splitCode(code);
  // A font name holding '~' needs the bare '~' the core writes after it.
  return style ? `${base}~${style}` : (base.includes('~') ? `${base}~` : base);
}

function parseStyle(text) {
  const look = {};
  for (const pair of (text || '').split(',').filter(Boolean)) {
    const [key, value] = pair.split('=');
    const parts = (value || '').split(':');
    if (key === 'outline') look.outline = { width: parts[0], column: parts[1] };
    if (key === 'fill' && parts[0] === 'gradient') look.fill = { top: parts[1], bottom: parts[2] };
    if (key === 'plate') look.plate = { column: parts[0], radius: parts[1], margin: parts[2] };
    if (key === 'canvas') look.canvas = value;
  }
  return look;
}

// The style text in the core's one form: outline, fill, plate, canvas.
function formatStyle(look) {
  const pairs = [];
  if (look.outline) pairs.push(`outline=${look.outline.width}:${look.outline.column}`);
  if (look.fill) pairs.push(`fill=gradient:${look.fill.top}:${look.fill.bottom}`);
  if (look.plate) {
    const margin = look.plate.margin && look.plate.margin !== '8' ? `:${look.plate.margin}` : '';
    pairs.push(`plate=${look.plate.column}:${look.plate.radius}${margin}`);
  }
  if (look.canvas) pairs.push(`canvas=${look.canvas}`);
  return pairs.join(',');
}

function canvasOf(code) {
  const canvas = parseStyle(splitCode(code).style).canvas;
  const [width, height] = canvas ? canvas.split('x').map(Number) : [256, 128];
  return { width, height };
}

function frameFits(code, scale) {
  const { width, height } = canvasOf(code);
  return width * scale <= MaxFrameSide && height * scale <= MaxFrameSide &&
    width * height * scale * scale <= MaxFramePixels;
}

// The largest scale up to `scale` at which `count` frames of the code stay
// within the server's bound for one grid.
function gridScaleFor(code, scale, count) {
  const { width, height } = canvasOf(code);
  let fitted = scale;
  while (fitted > 1 && width * height * fitted * fitted * count > MaxGridPixels) fitted -= 1;
  return fitted;
}

function shellQuote(text) {
  return /^[A-Za-z0-9._\-@+=,:\/]+$/.test(text) ? text : `'${text.replace(/'/g, `'\\''`)}'`;
}

function slug(title) {
  const cut = title.normalize('NFKD').replace(/[\u0300-\u036f]/g, '').replace(/[^A-Za-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '').slice(0, 24).replace(/-+$/, '');
  return cut || 'untitled';
}

// ---- The grid -------------------------------------------------------------

function tileElement(tile, index) {
  const item = document.createElement('li');
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'tile';
  button.dataset.index = String(index);
  button.setAttribute('aria-label', `Logo ${index + 1}: ${tile.title}`);

  const picture = document.createElement('div');
  picture.className = 'picture checker';
  const image = document.createElement('img');
  image.alt = tile.title;
  image.decoding = 'async';
  image.src = logoUrl(tile.title, tile.code, shownScale);
  picture.append(image);

  const caption = document.createElement('div');
  caption.className = 'caption';
  const title = document.createElement('span');
  title.className = 'tile-title';
  title.textContent = tile.title || '(no title)';
  const code = document.createElement('code');
  code.className = 'tile-code';
  code.textContent = tile.code;
  caption.append(title, code);
  if (tile.lost) {
    const mark = document.createElement('span');
    mark.className = 'lost';
    mark.textContent = 'lost';
    mark.title = tile.losses;
    title.append(' ', mark);
  }
  button.append(picture, caption);
  button.addEventListener('click', () => openTile(index + 1));
  item.append(button);
  return item;
}

function showTiles(list) {
  tiles = list;
  grid.replaceChildren(...list.map(tileElement));
  grid.dataset.count = String(list.length);
}

function setStatus(text, failed = false) {
  status.textContent = text;
  status.classList.toggle('failed', failed);
}

function describeGrid(list, seed) {
  const lost = list.filter((tile) => tile.lost).length;
  const base = state.vary
    ? `${list.length - 1} variations of ${state.vary.parts.replace(/,/g, ', ')}, seed ${seed}`
    : `${list.length} logos of seed ${seed}`;
  return `${base}, rendered at scale ${shownScale}` + (lost ? ` · ${lost} lost letters or words` : '');
}

async function loadGrid() {
  const request = ++loading;
  const key = gridKey(state);
  grid.setAttribute('aria-busy', 'true');
  setStatus('Rendering…');
  try {
    let list;
    let seed;
    if (state.vary) {
      const { code, title, parts } = state.vary;
      shownScale = gridScaleFor(code, state.scale, GridCount);
      const reply = await fetchVariations({ title, code, parts, seed: state.vary.seed, scale: shownScale });
      const previous = tiles.find((tile) => tile.code === code && tile.title === title);
      const original = { title, code, font: splitCode(code).font, losses: previous ? previous.losses : '',
        lost: previous ? previous.lost : false };
      list = [original, ...reply.tiles];
      seed = reply.seed;
    } else {
      shownScale = state.scale;
      const reply = await fetchGrid(state);
      list = reply.tiles;
      seed = reply.seed;
    }
    if (request !== loading) return;
    shownKey = key;
    showTiles(list);
    setStatus(describeGrid(list, seed));
    $('origin').hidden = !state.vary;
    if (state.vary) {
      $('origin-text').textContent = `“${state.vary.title}” and ${list.length - 1} variations keeping ` +
        `${lockedText(state.vary.parts)}`;
    }
  } catch (error) {
    if (request !== loading) return;
    setStatus(`Could not render the grid: ${error.message}`, true);
  } finally {
    if (request === loading) grid.removeAttribute('aria-busy');
  }
}

function lockedText(parts) {
  const varied = parts.split(',');
  const kept = Parts.filter((part) => !varied.includes(part));
  return kept.length ? kept.map((part) => LockLabels[part].toLowerCase()).join(', ') : 'nothing';
}

// Arrow keys move between tiles as they are laid out; Enter opens one (the
// button's own click).
grid.addEventListener('keydown', (event) => {
  const buttons = [...grid.querySelectorAll('.tile')];
  const at = buttons.indexOf(document.activeElement);
  if (at < 0) return;
  const columns = getComputedStyle(grid).gridTemplateColumns.split(' ').filter(Boolean).length || 1;
  const step = { ArrowRight: 1, ArrowLeft: -1, ArrowDown: columns, ArrowUp: -columns }[event.key];
  if (!step) return;
  event.preventDefault();
  const next = buttons[Math.min(buttons.length - 1, Math.max(0, at + step))];
  next.focus();
});

// ---- The logo view ----------------------------------------------------------

function currentTile() {
  return state.tile ? tiles[state.tile - 1] : null;
}

// The open logo's code with the style the view gave it.
function currentCode() {
  const tile = currentTile();
  if (!tile) return '';
  return state.look === null || state.look === undefined ? tile.code : withStyle(tile.code, state.look);
}

function fillColumnSelects() {
  for (const id of ['look-outline-column', 'look-fill-top', 'look-fill-bottom', 'look-plate-column']) {
    const select = $(id);
    for (let column = 0; column < 8; column += 1) select.add(new Option(`colour ${column}`, String(column)));
  }
  $('look-fill-bottom').value = '5';
  $('look-plate-column').value = '7';
}

function buildLocks() {
  const list = $('locks');
  for (const part of Parts) {
    const label = document.createElement('label');
    label.className = 'lock';
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.name = 'lock';
    box.value = part;
    box.id = `lock-${part}`;
    box.addEventListener('change', () => {
      state.locks = Parts.filter((name) => $(`lock-${name}`).checked);
      history.replaceState(null, '', writeState(state));
      updateVaryButton();
    });
    label.append(box, ` ${LockLabels[part]}`);
    list.append(label);
  }
}

function variedParts() {
  return Parts.filter((part) => !state.locks.includes(part));
}

function updateVaryButton() {
  const varied = variedParts();
  $('vary').disabled = varied.length === 0;
  $('vary').textContent = varied.length ? `Vary ${varied.length === Parts.length ? 'everything' : varied.join(', ')}`
    : 'Unlock a part to vary it';
}

function addField(list, name, value) {
  const term = document.createElement('dt');
  term.textContent = name;
  const detail = document.createElement('dd');
  detail.textContent = value;
  list.append(term, detail);
}

function showFields(code, tile) {
  const { numbers, font, fallbacks, style } = splitCode(code);
  const [kind, size, fontIndex, palette, layout, colours, layers, gaps] = numbers;
  const list = $('detail-fields');
  list.replaceChildren();
  addField(list, 'Font', `${tile.font || font || 'by index'} (index ${fontIndex})` +
    (fallbacks.length ? `, with ${fallbacks.join(', ')}` : ''));
  addField(list, 'Palette', `row ${palette}`);
  addField(list, 'Colours', `seed ${colours}`);
  addField(list, 'Layout', `seed ${layout}`);
  addField(list, 'Layers', `seed ${layers}`);
  addField(list, 'Shadow', kind === '0' ? 'none' : `${ShadowKinds[kind] || kind}, ${ShadowSizes[size] || size}`);
  addField(list, 'Gaps', gaps);
  addField(list, 'Style', style || 'plain');
}

function showLookControls(code) {
  const look = parseStyle(splitCode(code).style);
  $('look-outline').value = look.outline ? look.outline.width : '';
  if (look.outline) $('look-outline-column').value = look.outline.column;
  $('look-fill').value = look.fill ? 'gradient' : '';
  if (look.fill) {
    $('look-fill-top').value = look.fill.top;
    $('look-fill-bottom').value = look.fill.bottom;
  }
  $('look-plate').value = look.plate ? 'plate' : '';
  if (look.plate) {
    $('look-plate-column').value = look.plate.column;
    const radius = $('look-plate-radius');
    if (![...radius.options].some((option) => option.value === look.plate.radius)) radius.add(new Option(look.plate.radius));
    radius.value = look.plate.radius;
  }
  $('look-canvas').value = look.canvas || '';
  if (look.canvas && $('look-canvas').value !== look.canvas) {
    $('look-canvas').add(new Option(look.canvas.replace('x', ' x '), look.canvas));
    $('look-canvas').value = look.canvas;
  }
  $('look-outline-column').disabled = !look.outline;
  $('look-fill-top').disabled = $('look-fill-bottom').disabled = !look.fill;
  $('look-plate-column').disabled = $('look-plate-radius').disabled = !look.plate;
}

function lookFromControls(previous) {
  const look = {};
  if ($('look-outline').value) look.outline = { width: $('look-outline').value, column: $('look-outline-column').value };
  if ($('look-fill').value) look.fill = { top: $('look-fill-top').value, bottom: $('look-fill-bottom').value };
  if ($('look-plate').value) {
    const margin = previous.plate && previous.plate.column === $('look-plate-column').value &&
      previous.plate.radius === $('look-plate-radius').value ? previous.plate.margin : undefined;
    look.plate = { column: $('look-plate-column').value, radius: $('look-plate-radius').value, margin };
  }
  if ($('look-canvas').value) look.canvas = $('look-canvas').value;
  return look;
}

function restyle(style) {
  state.look = style;
  history.replaceState(null, '', writeState(state));
  showDetail();
}

// The open logo is shown at the grid's scale, or the largest below it that
// its canvas allows.
function previewScale(code) {
  let scale = shownScale;
  while (scale > 1 && !frameFits(code, scale)) scale -= 1;
  return scale;
}

function showDetail() {
  const tile = currentTile();
  if (!tile) return;
  const code = currentCode();
  const scale = previewScale(code);
  const image = $('detail-image');
  image.alt = tile.title;
  image.src = logoUrl(tile.title, code, scale);
  $('detail-title').textContent = tile.title || '(no title)';
  $('detail-code').textContent = code;
  const edited = code !== tile.code;
  $('detail-lost').hidden = !tile.lost || edited;
  $('detail-lost').textContent = tile.lost ? `Lost: ${tile.losses}` : '';
  showFields(code, tile);
  showLookControls(code);
  for (const part of Parts) $(`lock-${part}`).checked = state.locks.includes(part);
  updateVaryButton();

  const downloadScale = $('download-scale');
  for (const option of downloadScale.options) option.disabled = !frameFits(code, Number(option.value));
  if (downloadScale.selectedOptions[0].disabled || !downloadScale.dataset.chosen) downloadScale.value = String(scale);
  updateDownloads();
}

function updateDownloads() {
  const tile = currentTile();
  if (!tile) return;
  const code = currentCode();
  const scale = Number($('download-scale').value);
  $('download-png').href = logoUrl(tile.title, code, scale, true);
  $('download-zip').href = zipUrl(tile.title, code);
  const file = `${slug(tile.title)}-${scale}x.png`;
  $('detail-command').textContent =
    `glyphmint-cli render --title ${shellQuote(tile.title)} --settings ${shellQuote(code)} --scale ${scale} --output ${file}`;
}

function openTile(number) {
  state.tile = number;
  state.look = null;
  history.pushState(null, '', writeState(state));
  showDetail();
  if (!dialog.open) dialog.showModal();
}

async function copy(text, button) {
  const before = button.textContent;
  try {
    await navigator.clipboard.writeText(text);
    button.textContent = 'Copied';
  } catch {
    // Without clipboard access (an address other than localhost, say) the
    // text is selected for the user to copy.
    const range = document.createRange();
    range.selectNodeContents(button.previousElementSibling);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    button.textContent = 'Selected';
  }
  setTimeout(() => { button.textContent = before; }, 1200);
}

// ---- Wiring -----------------------------------------------------------------

function syncControls() {
  $('title').value = state.vary ? '' : state.title;
  $('scale').value = String(state.scale);
  $('random-styles').checked = state.styles === 'random';
}

async function show() {
  syncControls();
  if (gridKey(state) !== shownKey) await loadGrid();
  if (state.tile && currentTile()) {
    showDetail();
    if (!dialog.open) dialog.showModal();
  } else if (dialog.open) {
    dialog.close();
  }
}

$('grid-form').addEventListener('submit', (event) => {
  event.preventDefault();
  state = {
    ...state,
    title: $('title').value,
    seed: freshSeed(),
    scale: Number($('scale').value),
    styles: $('random-styles').checked ? 'random' : 'plain',
    vary: null,
    tile: null,
    look: null,
  };
  history.pushState(null, '', writeState(state));
  show();
});

$('scale').addEventListener('change', () => {
  state = { ...state, scale: Number($('scale').value), tile: null, look: null };
  history.pushState(null, '', writeState(state));
  show();
});

// The same seed with or without random styles: the same logos, the looks
// added or taken away.
$('random-styles').addEventListener('change', () => {
  state = { ...state, styles: $('random-styles').checked ? 'random' : 'plain', vary: null, tile: null, look: null };
  history.pushState(null, '', writeState(state));
  show();
});

$('leave-vary').addEventListener('click', () => {
  state = { ...state, vary: null, seed: freshSeed(), tile: null, look: null };
  history.pushState(null, '', writeState(state));
  show();
});

$('vary').addEventListener('click', () => {
  const tile = currentTile();
  if (!tile) return;
  state = {
    ...state,
    vary: { code: currentCode(), title: tile.title, parts: variedParts().join(','), seed: freshSeed() },
    tile: null,
    look: null,
  };
  dialog.close();
  history.pushState(null, '', writeState(state));
  show();
});

for (const id of ['look-outline', 'look-outline-column', 'look-fill', 'look-fill-top', 'look-fill-bottom',
  'look-plate', 'look-plate-column', 'look-plate-radius', 'look-canvas']) {
  $(id).addEventListener('change', () => {
    const previous = parseStyle(splitCode(currentCode()).style);
    restyle(formatStyle(lookFromControls(previous)));
  });
}

// A random look for the open logo: the style variation of its code, as
// `vary --vary style` draws it (the canvas stays).
$('random-look').addEventListener('click', async () => {
  const tile = currentTile();
  if (!tile) return;
  const button = $('random-look');
  button.disabled = true;
  try {
    const code = currentCode();
    const reply = await fetchVariations({
      title: tile.title, code, parts: 'style', seed: freshSeed(), count: 1, scale: previewScale(code),
    });
    // The drawn code carries the plate's margin as drawn at that scale.
    const drawn = reply.tiles[0].code;
    restyle(splitCode(drawn).style);
  } catch (error) {
    setStatus(`Could not draw a random style: ${error.message}`, true);
  } finally {
    button.disabled = false;
  }
});

$('plain-look').addEventListener('click', () => restyle(''));

$('download-scale').addEventListener('change', () => {
  $('download-scale').dataset.chosen = '1';
  updateDownloads();
});
$('copy-code').addEventListener('click', (event) => copy($('detail-code').textContent, event.currentTarget));
$('copy-command').addEventListener('click', (event) => copy($('detail-command').textContent, event.currentTarget));

// Closing the view (Escape, the close button) is a step back to the grid.
dialog.addEventListener('close', () => {
  if (!state.tile) return;
  const number = state.tile;
  state = { ...state, tile: null, look: null };
  history.pushState(null, '', writeState(state));
  const button = grid.querySelector(`.tile[data-index="${number - 1}"]`);
  if (button) button.focus();
});

window.addEventListener('popstate', () => {
  state = readState(location.search);
  show();
});

fillColumnSelects();
buildLocks();
if (state.seed === null && !state.vary) {
  state.seed = freshSeed();
  history.replaceState(null, '', writeState(state));
}
show();
