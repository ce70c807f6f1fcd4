// The sub-pages of a screen as a row of links; each is an address of its
// own (a query on the screen's path), so it can be bookmarked and reloaded.
import { html } from '../html.js';
import { href } from '../router.js';

// items: [{ key, label }]; the key goes into `param` of the query.
export function Tabs({ path, items, current, param = 'tab', label }) {
  return html`
    <nav class="tabs" aria-label=${label}>
      ${items.map((item) => html`
        <a key=${item.key} href=${href(path, { [param]: item.key })}
           aria-current=${item.key === current ? 'page' : undefined}>${item.label}</a>`)}
    </nav>`;
}
