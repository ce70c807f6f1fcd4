// The switch of the update check in Settings: whether Quilby looks for a
// newer release of itself (it only tells; nothing is downloaded).
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { CheckboxField } from './field.js';

export function UpdateSetting() {
  const [status, setStatus] = useState(null);
  useEffect(() => {
    api.get('/api/update-check', { silent: true }).then(setStatus).catch(() => {});
  }, []);
  if (!status) return null;

  async function change(enabled) {
    setStatus(await api.post('/api/update-check/settings', { enabled }));
  }
  const checked = status.last_check ? `Last checked ${status.last_check.replace('T', ' ').replace('Z', ' UTC')}.` : 'Not checked yet.';

  return html`
    <section class="card" aria-labelledby="update-title">
      <h2 id="update-title">Updates</h2>
      ${status.managed_by_store
        ? html`<p class="card-note">This copy is updated by the Microsoft Store.</p>`
        : html`
          <${CheckboxField} label="Tell me when a new version of Quilby is out" checked=${status.enabled} onChange=${change} />
          <p class="card-note">Quilby asks ${new URL(status.manifest_url).host} once a day, sending only its version number. Nothing is downloaded or installed. ${status.enabled ? checked : ''}</p>`}
    </section>`;
}
