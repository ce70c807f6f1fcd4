// Offers a newer release when the update check has found one; the user may
// open the download page, skip that version, or be reminded later (the next
// time Quilby opens). A check the server has yet to make is asked again a
// little later, and every few hours while the window stays open.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';

const FIRST_ANSWER_WAIT_MS = 8_000;
const RECHECK_MS = 6 * 60 * 60 * 1000;

export function UpdateBanner() {
  const [status, setStatus] = useState(null);
  const [hidden, setHidden] = useState(false);

  useEffect(() => {
    let timer = null;
    const load = () => api.get('/api/update-check', { silent: true })
      .then((answer) => {
        setStatus(answer);
        // Without an answer yet the server has started its check; ask again once it can have one.
        timer = setTimeout(load, answer.enabled && !answer.last_check ? FIRST_ANSWER_WAIT_MS : RECHECK_MS);
      })
      .catch(() => {});
    load();
    return () => clearTimeout(timer);
  }, []);

  if (hidden || !status || !status.update_available) return null;

  async function skip() {
    setStatus(await api.post('/api/update-check/skip', { version: status.latest }));
  }

  return html`
    <aside class="banner" aria-label="Update">
      <span>Quilby ${status.latest} is available (you have ${status.current}).</span>
      <a class="btn btn-primary" href=${status.download_url || status.download_page} target="_blank" rel="noopener noreferrer">Download</a>
      ${status.notes_url && ![status.download_url, status.download_page].includes(status.notes_url) && html`<a class="btn btn-quiet" href=${status.notes_url} target="_blank" rel="noopener noreferrer">What is new</a>`}
      <button type="button" class="btn" onClick=${skip}>Skip this version</button>
      <button type="button" class="btn btn-quiet" onClick=${() => setHidden(true)}>Remind me later</button>
    </aside>`;
}
