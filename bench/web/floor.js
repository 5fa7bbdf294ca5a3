// The floor the page's start is measured against: the page's own terminal view (the same
// xterm.js, options, palette and renderer), writing one static frame, no module. The frame (the
// game's first), the screen's size, the modes and the fonts come from the module through frame.js,
// which measure.js writes, with the font size and spacing (`layout`) the page chose in the same
// engine and window. The build joins this with the view into build-web/bench/floor.js.
import { createView } from '../../src/web/page/view.js';

const { frame, screen, modes, fontFamilies, layout } = /** @type {any} */ (window).FLOOR;
const element = document.getElementById('screen');
if (!element) throw new Error('the floor page has no #screen');
const view = createView(element, { screen, fontFamilies, spacingFor: () => layout });
view.write(modes);
view.focus();
view.write(Uint8Array.from(atob(frame), (c) => c.charCodeAt(0)));
