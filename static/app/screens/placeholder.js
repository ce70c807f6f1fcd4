// The frame of a screen whose tools arrive in a later version.
import { html } from '../html.js';
import { ScreenHeader } from '../components/screen-header.js';

export function Placeholder({ title, about }) {
  return html`
    <${ScreenHeader} title=${title} />
    <section class="card">
      <p>${about}</p>
      <p class="muted">This screen is not ready in this version yet.</p>
    </section>`;
}
