// The company's mail server: where invoices and statements are sent from,
// the login (the stored password is never shown, only whether there is
// one) and a test message to check it all.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { notify } from '../notices.js';
import { Form } from '../components/form.js';
import { CheckboxField, SelectField, TextField } from '../components/field.js';
import { Progress } from '../components/progress.js';

const SECURITY = [
  { value: 'tls', label: 'STARTTLS (usually port 587)' },
  { value: 'ssl', label: 'TLS from the start (usually port 465)' },
  { value: 'none', label: 'None: only for a server on this computer or network' },
];
const TEXT_FIELDS = ['smtp_host', 'smtp_username', 'email_from', 'email_from_name'];

export function SettingsEmail() {
  const [settings, setSettings] = useState(null);
  const [error, setError] = useState('');
  const load = () => api.get('/api/email-settings', { silent: true }).then(setSettings).catch((err) => setError(err.message));
  useEffect(() => { load(); }, []);
  if (error) return html`<p class="error" role="alert">${error}</p>`;
  if (!settings) return html`<${Progress} label="Loading the e-mail settings…" />`;
  return html`
    <div class="grid-2">
      <${ServerCard} key=${JSON.stringify(settings)} settings=${settings} onSaved=${load} />
      <${TestCard} settings=${settings} />
    </div>`;
}

function ServerCard({ settings, onSaved }) {
  const [fields, setFields] = useState(() => ({
    ...Object.fromEntries(TEXT_FIELDS.map((k) => [k, settings[k] || ''])),
    smtp_port: String(settings.smtp_port), smtp_security: settings.smtp_security, smtp_password: '', forget: false,
  }));
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));

  async function save() {
    const { forget, smtp_password: password, ...rest } = fields;
    const body = { ...rest };
    // an empty password field keeps the stored one
    if (forget) body.smtp_password = '-clear-';
    else if (password) body.smtp_password = password;
    await api.put('/api/email-settings', body, { silent: true });
    notify('E-mail settings saved.', 'info');
    await onSaved();
  }

  return html`
    <section class="card" aria-labelledby="mail-server-title">
      <h2 id="mail-server-title">Mail server</h2>
      <p class="status-line" data-configured=${settings.configured ? 'yes' : 'no'}>
        <span class=${`status-dot ${settings.configured ? '' : 'is-closed'}`} aria-hidden="true"></span>
        ${settings.configured
          ? html`<span>Set up: mail goes out through <strong>${settings.smtp_host}</strong> from ${settings.email_from || settings.smtp_username}.</span>`
          : html`<span>Not set up yet: enter the server and a From address to send invoices and statements by e-mail.</span>`}
      </p>
      <${Form} class="form-wide" onSubmit=${save} submitLabel="Save e-mail settings">
        <div class="form-grid">
          <${TextField} label="Server" value=${fields.smtp_host} onChange=${set('smtp_host')} placeholder="smtp.example.com" />
          <${TextField} label="Port" value=${fields.smtp_port} onChange=${set('smtp_port')} inputmode="numeric" />
          <div class="span-2"><${SelectField} label="Security" value=${fields.smtp_security} onChange=${set('smtp_security')} options=${SECURITY} /></div>
          <${TextField} label="User name" value=${fields.smtp_username} onChange=${set('smtp_username')} autocomplete="off"
                        hint="Leave empty when the server needs no login." />
          <${TextField} label="Password" type="password" value=${fields.smtp_password} onChange=${set('smtp_password')} autocomplete="new-password"
                        placeholder=${settings.has_password ? 'stored — type to replace' : ''}
                        hint=${settings.has_password ? 'A password is stored. Leave this empty to keep it.' : 'Gmail and Outlook want an app password here.'} />
          <${TextField} label="From address" type="email" value=${fields.email_from} onChange=${set('email_from')}
                        hint="Empty: the user name, when it is an address." />
          <${TextField} label="From name" value=${fields.email_from_name} onChange=${set('email_from_name')} />
        </div>
        ${settings.has_password && html`<${CheckboxField} label="Forget the stored password" checked=${fields.forget} onChange=${set('forget')} />`}
      <//>
    </section>`;
}

function TestCard({ settings }) {
  const [to, setTo] = useState('');
  async function send() {
    const answer = await api.post('/api/email-settings/test', { to }, { silent: true });
    notify(`Test message sent to ${answer.to}.`, 'info');
  }
  return html`
    <section class="card" aria-labelledby="mail-test-title">
      <h2 id="mail-test-title">Test message</h2>
      <p class="card-note">Sends a short message through the saved settings; it may take up to 20 seconds to hear from a slow server.</p>
      <${Form} onSubmit=${send} submitLabel="Send test message" busyLabel="Sending…" disabled=${!settings.configured}>
        <${TextField} label="Send to" type="email" value=${to} onChange=${setTo}
                      placeholder=${settings.email_from || settings.smtp_username} hint="Empty: to the From address." />
      <//>
    </section>`;
}
