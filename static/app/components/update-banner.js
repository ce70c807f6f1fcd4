// Offers a newer release when the update check has found one; the user may
// open the download page, skip that version, or just dismiss the banner.
// The check is asked for only when the server says it offers one (a
// `features` list in /api/version naming "update-check").
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';

export function UpdateBanner() {
  const [status, setStatus] = useState(null);
  const [hidden, setHidden] = useState(false);

  useEffect(() => {
    api.get('/api/version', { silent: true })
      .then((version) => {
        const offered = version && Array.isArray(version.features) && version.features.includes('update-check');
        return offered ? api.get('/api/update-check', { silent: true }).then(setStatus) : null;
      })
      .catch(() => {});
  }, []);

  if (hidden || !status || !status.update_available) return null;

  async function skip() {
    setStatus(await api.post('/api/update-check/skip', { version: status.latest }));
  }

  return html`
    <aside class="banner" aria-label="Update">
      <span>Quilby ${status.latest} is available (you have ${status.current}).</span>
      <a class="btn btn-primary" href=${status.download_url || status.download_page} target="_blank" rel="noopener noreferrer">Download</a>
      <button type="button" class="btn" onClick=${skip}>Skip this version</button>
      <button type="button" class="btn btn-quiet" onClick=${() => setHidden(true)}>Not now</button>
    </aside>`;
}
