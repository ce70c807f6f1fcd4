import { html } from '../html.js';
import { ScreenHeader } from '../components/screen-header.js';

export const NotFound = () => html`
  <${ScreenHeader} title="Nothing here" />
  <section class="card"><p>This address shows no screen. <a href="#/dashboard">Go to the dashboard</a>.</p></section>`;
