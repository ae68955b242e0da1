// The page's state in its URL, so that a link reopens the same grid and
// the same logo, and the browser's back and forward buttons step through
// grids and opened logos.
//
//   title   the grid's title ("" or absent: random titles)
//   seed    the grid's batch seed
//   scale   the export scale the tiles are rendered at (1 to 8)
//   styles  "random" for a random style on every tile
//   from, ftitle, parts, vseed   a Vary grid: the code and title it came
//           from, the parts varied and the variations' seed
//   lock    the parts locked in the logo view
//   look    the style the open logo was given in the logo view
//   tile    the open logo, from 1

export const Parts = ['font', 'palette', 'colours', 'layout', 'layers', 'shadow', 'gaps', 'style'];

export function readState(search) {
  const params = new URLSearchParams(search);
  const number = (name, min, max) => {
    const text = params.get(name);
    if (text === null || !/^\d+$/.test(text)) return null;
    const value = Number(text);
    return value >= min && value <= max ? value : null;
  };
  const state = {
    title: params.get('title') || '',
    seed: number('seed', 0, 4294967295),
    scale: number('scale', 1, 8) || 4,
    styles: params.get('styles') === 'random' ? 'random' : 'plain',
    vary: null,
    locks: (params.get('lock') || 'style').split(',').filter((part) => Parts.includes(part)),
    look: params.get('look'),
    tile: number('tile', 1, 48),
  };
  if (params.get('from')) {
    state.vary = {
      code: params.get('from'),
      title: params.get('ftitle') || '',
      parts: params.get('parts') || 'all',
      seed: number('vseed', 0, 4294967295) ?? 0,
    };
  }
  return state;
}

export function writeState(state) {
  const params = new URLSearchParams();
  if (state.vary) {
    params.set('from', state.vary.code);
    params.set('ftitle', state.vary.title);
    params.set('parts', state.vary.parts);
    params.set('vseed', String(state.vary.seed));
  } else {
    if (state.title) params.set('title', state.title);
    if (state.seed !== null && state.seed !== undefined) params.set('seed', String(state.seed));
    if (state.styles === 'random') params.set('styles', 'random');
  }
  params.set('scale', String(state.scale));
  params.set('lock', state.locks.join(','));
  if (state.tile) params.set('tile', String(state.tile));
  if (state.tile && state.look !== null && state.look !== undefined) params.set('look', state.look);
  return `?${params.toString()}`;
}

// What decides which logos the grid holds: two states with the same key
// show the same tiles.
export function gridKey(state) {
  return state.vary
    ? `vary|${state.vary.code}|${state.vary.title}|${state.vary.parts}|${state.vary.seed}|${state.scale}`
    : `grid|${state.title}|${state.seed}|${state.styles}|${state.scale}`;
}
