// Planted for the type check's own test: a variable typed as a number given a string. The type
// check must reject this file; nothing else reads it.
/** @type {number} */
let fontSize = 16;
fontSize = '16px';
export { fontSize };
