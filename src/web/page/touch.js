// Buttons for touch screens, one for each of the game's keys (index.html names the key of each):
// a tap presses the key once, a held arrow repeats as a held key does, and a long touch is a
// held key, not a menu. Each button shows its key (the arrows' symbols are theirs; a letter's
// button shows the letter, so the Quit button is the `q` the game asks for). Without a touch
// screen, no buttons show.
import { byId } from './dom.js';

// A held button repeats as a held key does: once after this long, then at this pace.
const REPEAT_DELAY = 500; // ms
const REPEAT_INTERVAL = 50; // ms
// The keys that repeat when held: the arrows.
const REPEATS = /^Arrow/;

/**
 * A button presses its key on the pointer's touch, and again and again while held where the key
 * repeats; a click without a pointer (Enter or Space on the button, or an assistive technology)
 * presses it once.
 * @param {HTMLButtonElement} button @param {() => void} press
 */
function setUpButton(button, press) {
  const repeats = REPEATS.test(button.dataset.key ?? '');
  /** @type {ReturnType<typeof setTimeout> | undefined} */
  let timer;
  const stop = () => {
    clearTimeout(timer);
    timer = undefined;
  };
  /** @param {number} wait */
  const repeat = (wait) => {
    timer = setTimeout(() => {
      press();
      repeat(REPEAT_INTERVAL);
    }, wait);
  };
  button.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    stop();
    button.setPointerCapture(event.pointerId);
    press();
    if (repeats) repeat(REPEAT_DELAY);
  });
  for (const end of ['pointerup', 'pointercancel', 'lostpointercapture']) {
    button.addEventListener(end, stop);
  }
  button.addEventListener('click', (event) => {
    if (event.detail === 0) press();
  });
  button.addEventListener('contextmenu', (event) => event.preventDefault());
}

/**
 * Shows the buttons where the screen is a touch screen; `press(key)` gets the key of each press,
 * as KeyboardEvent.key names it.
 * @param {(key: string) => void} press
 */
export function setUpTouch(press) {
  const controls = byId('controls');
  controls.hidden = !(navigator.maxTouchPoints > 0 || window.matchMedia('(any-pointer: coarse)').matches);
  for (const element of controls.querySelectorAll('button[data-key]')) {
    const button = /** @type {HTMLButtonElement} */ (element);
    const key = button.dataset.key ?? '';
    button.setAttribute('aria-keyshortcuts', key);
    // The stylesheet shows a letter's key after the button's word; its name stays the word.
    if ([...key].length === 1) button.dataset.keycap = key;
    setUpButton(button, () => press(key));
  }
}
