// What the browser tests and the browser bench find on the page's window: the page's own terminal,
// and what their scripts, run in the page before its own, keep there to read back. For the type
// check only.

interface Window {
  // The page's terminal (the page puts it there for measurements).
  kelvornTerminal: import('@xterm/xterm').Terminal;
  // The bench's measurements (bench/web/measure.js) and its floor page's facts.
  measure: any;
  FLOOR: any;
  // What the tests record in the page (tests/web/).
  moduleCalls: any[];
  kelvornGame: any;
  moduleLoadHooks: any;
  releaseModule: any;
  kelvornClock: any;
  webglContextsLost: number;
  gamesShown: number;
  pageErrors: string[];
  prevented: any;
  handedOver: string[];
  openingLayout: any;
  measuredFontSizes: number[];
  handledSize: any;
  toldAround: Element | null;
  axe: any;
  // The module's memory in bytes (the storm, cases_storm.js).
  moduleMemory: () => number;
}

declare var kelvornTerminal: import('@xterm/xterm').Terminal;
