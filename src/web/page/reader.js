// The game in words, for screen readers: the status panel's lines in a labelled region, each new
// message once in a polite log, what is around the player after each of his steps, and the end
// screen's results. Every word is the module's (its text layer); this module only places them and
// keeps count of what it has told, so that nothing is told twice.
import { byId } from './dom.js';

/**
 * The game in words, as the module's text layer gives it (src/frontend/text_layer.hpp).
 * @typedef {{
 *   playing: boolean, name: string, status: string[],
 *   messages: { count: number, newest: string[] },
 *   steps: number, around: string, ending: string[],
 * }} Words
 */

/**
 * Paragraphs of `lines` in place of what `element` held.
 * @param {HTMLElement} element @param {string[]} lines
 */
function showLines(element, lines) {
  element.replaceChildren(...lines.map((line) => {
    const paragraph = document.createElement('p');
    paragraph.textContent = line;
    return paragraph;
  }));
}

/**
 * The regions of index.html filled from `words()`, the module's words of the moment.
 * @param {() => Words} words
 */
export function createReader(words) {
  const name = byId('player-name');
  const status = byId('status-lines');
  const log = byId('log');
  const around = byId('around');
  const results = byId('results');
  // What was told of the game of the moment.
  let told = { messages: 0, steps: -1, status: '', ended: false };

  return {
    // A new game: nothing of it told yet.
    start() {
      told = { messages: 0, steps: -1, status: '', ended: false };
      log.replaceChildren();
      results.replaceChildren();
      around.textContent = '';
      this.update();
    },

    // Tells what changed since the last update: run after every pass.
    update() {
      const now = words();
      const statusText = [now.name, ...now.status].join('\n');
      if (statusText !== told.status) {
        name.textContent = now.name;
        showLines(status, now.status);
        told.status = statusText;
      }
      // The messages logged since the last update, oldest first, each a line of the log; the log
      // keeps as many as the module hands over.
      const fresh = now.messages.newest.slice(0, Math.max(0, now.messages.count - told.messages)).reverse();
      for (const message of fresh) {
        const line = document.createElement('p');
        line.textContent = message;
        log.append(line);
      }
      while (log.childElementCount > now.messages.newest.length) log.firstElementChild?.remove();
      told.messages = now.messages.count;
      if (now.playing && now.steps !== told.steps) {
        // A new paragraph each time: the same words after a step into a wall are told again.
        showLines(around, [now.around]);
        told.steps = now.steps;
      }
      if (!now.playing && !told.ended) {
        showLines(results, now.ending);
        told.ended = true;
      }
    },
  };
}

/** @typedef {ReturnType<typeof createReader>} Reader */
