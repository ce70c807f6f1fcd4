// The company's password, its backups (restore one), and the reset that
// empties the books after a safety copy. Each of these rewrites the whole
// encrypted file, so each shows its progress and asks before it starts.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { reloadAccounts } from '../accounts.js';
import { company, loadCompany } from '../company.js';
import { notify } from '../notices.js';
import { navigate } from '../router.js';
import { useStore } from '../store.js';
import { formatDate } from '../dates.js';
import { ConfirmDialog } from '../components/confirm-dialog.js';
import { DataTable } from '../components/data-table.js';
import { TextField } from '../components/field.js';
import { Form } from '../components/form.js';
import { Progress } from '../components/progress.js';
import { reloadSegments } from '../components/segments.js';

const RESET_WORD = 'RESET';

// After the books were replaced wholesale, every shared list is stale.
async function reloadEverything() {
  await Promise.all([reloadAccounts(), reloadSegments(), loadCompany()]);
}

// A backup's time from its file name (its date in the company's format),
// else the server's own wording.
function backupTime(backup) {
  const stamp = String(backup.file || '').match(/(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})\d{2}/);
  if (!stamp) return backup.when;
  const [, y, m, d, hh, mm] = stamp;
  return `${formatDate(`${y}-${m}-${d}`)} ${hh}:${mm}`;
}

export function SettingsSecurity() {
  const [version, setVersion] = useState(0);
  const changed = () => setVersion((v) => v + 1);
  return html`
    <div class="grid-2">
      <${PasswordCard} onChanged=${changed} />
      <${ResetCard} onChanged=${changed} />
    </div>
    <${BackupsCard} version=${version} onChanged=${changed} />
    <${ArchiveCard} />`;
}

// Sizes as the server writes them: KB below one MiB, MB from there.
function sizeText(bytes) {
  return bytes < 1048576 ? `${(bytes / 1024).toFixed(1)} KB` : `${(bytes / 1048576).toFixed(1)} MB`;
}

function saveFile(blob, filename) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = filename;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

function ArchiveCard() {
  const [busy, setBusy] = useState('');
  const [done, setDone] = useState('');
  const [error, setError] = useState('');
  const [folder, setFolder] = useState('');

  async function run(what, work) {
    setBusy(what);
    setDone('');
    setError('');
    try {
      setDone(await work());
    } catch (err) {
      setError(err.message);
    } finally {
      setBusy('');
    }
  }

  const download = () => run('Building the archive…', async () => {
    const { blob, filename } = await api.post('/api/backup/download', undefined, { silent: true, download: true });
    saveFile(blob, filename);
    return `Downloaded ${filename} (${sizeText(blob.size)}).`;
  });

  const saveToFolder = () => run('Writing the archive…', async () => {
    const answer = await api.post('/api/backup', { dest_folder: folder }, { silent: true });
    return `Saved ${answer.filename} (${answer.size}) as ${answer.path}.`;
  });

  return html`
    <section class="card" aria-labelledby="archive-title">
      <h2 id="archive-title">Backup archive</h2>
      <p class="card-note">One ZIP file with the encrypted books, the receipts and two tools that open them without Quilby. It holds no unencrypted data: the password is needed to read it.</p>
      <div class="form-actions">
        <button type="button" class="btn btn-primary" disabled=${!!busy} onClick=${download}>Download backup archive</button>
      </div>
      <${Form} onSubmit=${saveToFolder} submitLabel="Save archive to a folder" busyLabel="Saving…" disabled=${!!busy || !folder.trim()}>
        <${TextField} label="Folder" value=${folder} onChange=${setFolder} hint="For example ~/Backups or an external drive; it is created when missing." />
      <//>
      ${busy && html`<${Progress} label=${busy} />`}
      ${done && html`<p class="notice-info" role="status">${done}</p>`}
      ${error && html`<p class="error" role="alert">${error}</p>`}
    </section>`;
}

function PasswordCard({ onChanged }) {
  const [fields, setFields] = useState({ current: '', new: '', confirm: '' });
  const [busy, setBusy] = useState(false);
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));
  const mismatch = fields.confirm && fields.new !== fields.confirm ? 'The new passwords do not match.' : '';
  const short = fields.new && fields.new.length < 8 ? 'At least 8 characters.' : '';

  async function save() {
    setBusy(true);
    try {
      await api.post('/api/change-password', fields, { silent: true });
      setFields({ current: '', new: '', confirm: '' });
      notify('Password changed. Older backups still open with the old password.', 'info');
      onChanged();
    } finally {
      setBusy(false);
    }
  }

  return html`
    <section class="card" aria-labelledby="password-title">
      <h2 id="password-title">Password</h2>
      <p class="card-note">The books are encrypted under this password. Nobody, Quilby included, can open them without it.</p>
      <${Form} onSubmit=${save} submitLabel="Change password" busyLabel="Changing…" disabled=${!!mismatch || !!short || !fields.current}>
        <${TextField} label="Current password" type="password" value=${fields.current} onChange=${set('current')} autocomplete="current-password" required />
        <${TextField} label="New password" type="password" value=${fields.new} onChange=${set('new')} autocomplete="new-password" required
                      error=${short} hint=${short ? undefined : 'At least 8 characters.'} />
        <${TextField} label="Repeat the new password" type="password" value=${fields.confirm} onChange=${set('confirm')} autocomplete="new-password" required error=${mismatch} />
        ${busy && html`<${Progress} label="Saving a safety copy and encrypting the books under the new password…" />`}
      <//>
    </section>`;
}

function BackupsCard({ version, onChanged }) {
  const [rows, setRows] = useState(null);
  const [error, setError] = useState('');
  const [restoring, setRestoring] = useState(null);

  useEffect(() => {
    api.get('/api/backups', { silent: true }).then((list) => setRows(Array.isArray(list) ? list : [])).catch((err) => setError(err.message));
  }, [version]);

  async function restore() {
    const answer = await api.post('/api/restore', { file: restoring.file }, { silent: true });
    await reloadEverything();
    notify(`Restored the backup of ${backupTime(restoring)}. A copy of the books as they were is kept among the backups.`, 'info');
    setRestoring(null);
    onChanged();
    return answer;
  }

  const columns = [
    { key: 'when', label: 'Made', render: backupTime, sortValue: (r) => r.file },
    { key: 'label', label: 'Reason' },
    { key: 'size_kb', label: 'Size', kind: 'money', render: (r) => `${Number(r.size_kb).toLocaleString('en-US', { maximumFractionDigits: 1 })} KB`, sortValue: (r) => r.size_kb },
    { key: 'restore', label: 'Restore', render: (r) => html`
      <button type="button" class="btn btn-small" aria-label=${`Restore the backup of ${backupTime(r)}`}
              onClick=${(e) => { e.stopPropagation(); setRestoring(r); }}>Restore…</button>` },
  ];

  return html`
    <section class="card" aria-labelledby="backups-title">
      <h2 id="backups-title">Backups</h2>
      <p class="card-note">Quilby keeps an encrypted copy of the books each time you open them and before every wholesale change; the newest 15 are kept.</p>
      ${error && html`<p class="error" role="alert">${error}</p>`}
      ${!rows && !error && html`<${Progress} label="Loading the backups…" />`}
      ${rows && html`<${DataTable} caption="Backups, newest first" columns=${columns} rows=${rows} rowKey=${(r) => r.file}
                                   onActivate=${setRestoring} empty="No backups yet." />`}
      <${ConfirmDialog} open=${restoring !== null} title="Restore this backup?" confirmLabel="Restore" danger
                        working="Checking the backup and restoring the books…" onConfirm=${restore} onClose=${() => setRestoring(null)}>
        ${restoring && html`
          <p>The books go back to how they were at <strong>${backupTime(restoring)}</strong> (${restoring.label.toLowerCase()}). Everything entered since then is replaced.</p>
          <p class="muted">A safety copy of the books as they are now is made first. A backup made before a password change opens only with the password of that time.</p>`}
      <//>
    </section>`;
}

function ResetCard({ onChanged }) {
  const { name } = useStore(company);
  const [asking, setAsking] = useState(false);

  async function reset() {
    await api.post('/api/reset-database', {}, { silent: true });
    await reloadEverything();
    setAsking(false);
    notify(`${name || 'The company'} now has empty books. A copy of the old ones is among the backups.`, 'info');
    onChanged();
    navigate('/dashboard');
  }

  return html`
    <section class="card danger-zone" aria-labelledby="reset-title">
      <h2 id="reset-title">Start over</h2>
      <p>Reset empties the books of ${name ? html`<strong>${name}</strong>` : 'this company'}: every entry, account change, payee and setting goes, and the default chart of accounts comes back. The password, the backups and stored receipts stay.</p>
      <p class="card-note">A safety copy is made and checked first; you can restore it from the backups below.</p>
      <div class="form-actions">
        <button type="button" class="btn btn-danger" onClick=${() => setAsking(true)}>Reset the books…</button>
      </div>
      <${ConfirmDialog} open=${asking} title="Reset the books?" confirmLabel="Reset the books" danger typed=${RESET_WORD}
                        working="Saving a safety copy and building empty books…" onConfirm=${reset} onClose=${() => setAsking(false)}>
        <p>Everything in these books is replaced by an empty set. To go on, type ${RESET_WORD} below.</p>
      <//>
    </section>`;
}
