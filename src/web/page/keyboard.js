// The keys of the page: the game's keys, unmodified, go to the game wherever on the page they are
// typed, as the bytes the module says its terminal sends for them, and the keys stay with the
// game's terminal while it runs; every other key stays the browser's, shortcuts included. A paste
// goes to the game as the one paste it is (the game ignores it); text that comes without a key is
// not the game's, but for the letters of a soft keyboard. Enter takes the offer of a new game.

/** @typedef {import('./view.js').View} View */
/** @typedef {import('./runner.js').Runner} Runner */
/**
 * What the module says of keys: whether a key name (KeyboardEvent.key) is one of the game's, the
 * bytes its terminal sends for it, and the opening of a paste.
 * @typedef {{ isGameKey(name: string): boolean, keyBytes(name: string): string, pasteStart: string }} Keys
 */

/**
 * @param {{ view: View, keys: Keys, runner: Runner,
 *   guarded: <T extends unknown[]>(action: (...values: T) => void) => (...values: T) => void }} setting
 */
export function setUpKeyboard({ view, keys, runner, guarded }) {
  /** @param {{ key: string, ctrlKey?: boolean, altKey?: boolean, metaKey?: boolean }} event */
  const isGameKey = (event) => runner.alive && !event.ctrlKey && !event.altKey && !event.metaKey &&
    keys.isGameKey(event.key);

  // The terminal hands over what a game key typed, and pastes (bracketed, which the game ignores).
  let keyTyped = false;
  view.takeInput((event) => {
    const ours = isGameKey(event);
    keyTyped = ours && event.type !== 'keyup';
    return ours;
  }, guarded((data) => {
    const typed = keyTyped;
    keyTyped = false;
    if (typed || data.startsWith(keys.pasteStart)) runner.play(data);
  }));
  view.neverAskForSoftKeyboard();

  document.addEventListener('keydown', guarded((event) => {
    // A game key typed while the keys are elsewhere on the page (after Tab, or a click beside the
    // terminal) goes to the game all the same, and brings the keys back to the terminal.
    if (!view.isInput(event.target) && !event.defaultPrevented && isGameKey(event)) {
      event.preventDefault();
      runner.play(keys.keyBytes(event.key));
      view.focus();
      return;
    }
    // Enter takes the offer wherever the keys are on the page (on the button, the button's own).
    const onTheOffer = event.target instanceof HTMLElement && event.target.closest('#over') !== null;
    if (event.key === 'Enter' && runner.offering && !onTheOffer) {
      event.preventDefault();
      runner.newGame();
    }
  }));

  // A soft keyboard may send a letter as a key without a name ("Unidentified", 229) followed by the
  // text it typed: that text, when it is a game key, is the key.
  let unnamedKeyDown = false;
  document.addEventListener('keydown', (event) => {
    unnamedKeyDown = event.key === 'Unidentified' || event.keyCode === 229;
  }, true);
  document.addEventListener('input', guarded((event) => {
    const typed = unnamedKeyDown && event instanceof InputEvent ? event.data : null;
    unnamedKeyDown = false;
    if (typed && isGameKey({ key: typed })) runner.play(keys.keyBytes(typed));
  }), true);

  // The keys stay with the game while it runs, wherever on the page the player clicks.
  const keepFocus = () => {
    if (runner.playing) view.focus();
  };
  document.addEventListener('mouseup', keepFocus);
  window.addEventListener('focus', keepFocus);
}
