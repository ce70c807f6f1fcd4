// The one tagged-template binding that every component uses.
export { html } from 'htm/preact';
