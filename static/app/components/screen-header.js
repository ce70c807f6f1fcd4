// The heading of a screen, with room for its actions. The heading takes the
// focus when the screen changes, so keyboard and screen-reader users start
// at the top of the new screen.
import { html } from '../html.js';

export function ScreenHeader({ title, actions = null, children = null }) {
  return html`
    <header class="screen-header">
      <h1 tabindex="-1">${title}</h1>
      ${actions && html`<div class="screen-actions">${actions}</div>`}
      ${children}
    </header>`;
}
