// What the page adds around the game's screen for every player: buttons for touch screens, the
// keys and the goal in one line, a hint to turn a phone held upright, and the game's keys taken
// wherever on the page they are typed. Every press becomes the bytes the terminal sends for that
// key, handed to the page's `play`; what the game makes of them is the module's.
(function (root) {
  'use strict';

  // A held button repeats as a held key does: once after this long, then at this pace.
  const REPEAT_DELAY = 500; // ms
  const REPEAT_INTERVAL = 50; // ms
  // The final byte of each arrow's sequence; the terminal's cursor-key mode gives its start.
  const ARROW_FINALS = { ArrowUp: 'A', ArrowDown: 'B', ArrowRight: 'C', ArrowLeft: 'D' };
  // How the buttons can sit around the screen, the preferred first: under it with the arrows as a
  // cross, under it in one row, or on both sides (the arrows left, the rest right).
  const ARRANGEMENTS = ['cross', 'row', 'beside'];

  const stage = document.getElementById('stage');
  const screenElement = document.getElementById('screen');
  const controls = document.getElementById('controls');
  const keysLine = document.getElementById('keys');
  const turnHint = document.getElementById('turn');

  const touchScreen = navigator.maxTouchPoints > 0 || window.matchMedia('(any-pointer: coarse)').matches;
  controls.hidden = !touchScreen;

  // The bytes the terminal sends for a key (`key` as KeyboardEvent.key names it).
  function keyBytes(terminal, key) {
    if (key in ARROW_FINALS) {
      return (terminal.modes.applicationCursorKeysMode ? '\x1bO' : '\x1b[') + ARROW_FINALS[key];
    }
    return key;
  }

  // Sets the buttons where they leave the whole screen the largest font, by
  // `wholeScreenFont(width, height)` (0 where the whole screen cannot show); the first arrangement
  // wins a tie.
  function arrange(wholeScreenFont) {
    if (controls.hidden) return;
    let best = null;
    for (const arrangement of ARRANGEMENTS) {
      document.body.dataset.controls = arrangement;
      const size = wholeScreenFont(stage.clientWidth, stage.clientHeight);
      if (!best || size > best.size) best = { arrangement, size };
    }
    document.body.dataset.controls = best.arrangement;
  }

  function outerHeight(element) {
    if (element.hidden) return 0;
    const style = window.getComputedStyle(element);
    return element.offsetHeight + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
  }

  // The room the screen has: the stage, less the hint when it shows.
  function screenArea() {
    return { width: stage.clientWidth, height: stage.clientHeight - outerHeight(turnHint) };
  }

  function showTurnHint(shown) {
    turnHint.hidden = !shown;
  }

  // The line of keys shows where it fits on one line beside a whole screen, in the stage's room
  // that the screen leaves; screen readers read it anyway, as the screen's description.
  function showKeysLine(wholeScreen) {
    keysLine.hidden = true;
    if (!wholeScreen) return;
    const room = stage.clientHeight - screenElement.getBoundingClientRect().height;
    keysLine.hidden = false;
    const fits = outerHeight(keysLine) <= room && keysLine.scrollWidth <= stage.clientWidth;
    keysLine.hidden = !fits;
  }

  // A button presses its key on the pointer's touch, and again and again while held where the
  // key repeats; a click without a pointer (Enter or Space on the button, or an assistive
  // technology) presses it once.
  function setUpButton(button, press) {
    const repeats = button.dataset.key in ARROW_FINALS;
    let timer = null;
    const stop = () => {
      clearTimeout(timer);
      timer = null;
    };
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
    // A long touch is a held key, not a menu.
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // `play(bytes)` hands the game what a key typed; `isGameKey(event)` tells the game's keys,
  // unmodified, from the browser's.
  function setUp({ terminal, play, isGameKey }) {
    // The terminal's text area takes the keys of a keyboard, but never asks for the soft one.
    terminal.textarea.setAttribute('inputmode', 'none');

    for (const button of controls.querySelectorAll('button[data-key]')) {
      setUpButton(button, () => play(keyBytes(terminal, button.dataset.key)));
    }

    // A game key typed while the keys are elsewhere on the page (after Tab, or a click beside the
    // terminal) goes to the game all the same, and brings the keys back to the terminal.
    document.addEventListener('keydown', (event) => {
      if (event.target === terminal.textarea || event.defaultPrevented || !isGameKey(event)) return;
      event.preventDefault();
      play(keyBytes(terminal, event.key));
      terminal.focus();
    });

    // A soft keyboard may send a letter as a key without a name ("Unidentified", 229) followed
    // by the text it typed: that text, when it is a game key, is the key.
    let unnamedKeyDown = false;
    document.addEventListener('keydown', (event) => {
      unnamedKeyDown = event.key === 'Unidentified' || event.keyCode === 229;
    }, true);
    document.addEventListener('input', (event) => {
      const typed = unnamedKeyDown ? event.data : null;
      unnamedKeyDown = false;
      if (typed && isGameKey({ key: typed })) play(typed);
    }, true);
  }

  root.KelvornControls = { setUp, arrange, screenArea, showTurnHint, showKeysLine };
})(globalThis);
