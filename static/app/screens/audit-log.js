// Every change to the books, through the audit-log viewer, with a link to
// the viewer's own page.
import { html } from '../html.js';
import { AuditLogViewer } from '../components/audit-log-viewer.js';

export function AuditLog() {
  return html`
    <p class="no-print"><a href="/reports/audit-log" target="_blank" rel="noopener">Open the audit log in its own page</a></p>
    <${AuditLogViewer} />`;
}
