// Shown after Close Quilby: the server has saved, locked and stopped.
import { html } from '../html.js';

export const Closed = () => html`
  <main class="page closed" id="main">
    <section class="card">
      <h1>Quilby has closed</h1>
      <p>Your books are saved and locked. You can close this window now.</p>
    </section>
  </main>`;
