// Opening a journal entry that a document owns: an invoice's or bill's own
// entry, or a payment against one, is changed on that document, not by
// hand. `useEntryOpener(edit)` gives the function that opens an entry — the
// owning document is offered first, else `edit(entry)` runs — and the
// dialog that offers it.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { formatMoney } from '../money.js';
import { href } from '../router.js';
import { Modal } from './modal.js';

const KINDS = {
  invoice: (l) => ({ text: `This entry was posted by invoice ${l.invoice_number}.`, path: `/invoices/${l.invoice_id}`, label: `Open invoice ${l.invoice_number}` }),
  void: (l) => ({ text: `This entry reverses invoice ${l.invoice_number}, which was voided.`, path: `/invoices/${l.invoice_id}`, label: `Open invoice ${l.invoice_number}` }),
  payment: (l) => ({ text: `This entry is a payment of ${formatMoney(l.amount)} against invoice ${l.invoice_number}.`, path: `/invoices/${l.invoice_id}`, label: `Open invoice ${l.invoice_number}` }),
  bill: (l) => ({ text: `This entry was posted by bill ${l.bill_number || `#${l.bill_id}`}.`, path: `/bills/${l.bill_id}`, label: 'Open the bill' }),
  bill_void: (l) => ({ text: `This entry reverses bill ${l.bill_number || `#${l.bill_id}`}, which was voided.`, path: `/bills/${l.bill_id}`, label: 'Open the bill' }),
  bill_payment: (l) => ({ text: `This entry is a payment against bill ${l.bill_number || `#${l.bill_id}`}.`, path: `/bills/${l.bill_id}`, label: 'Open the bill' }),
  vendor_credit: (l) => ({ text: `This entry was posted by vendor credit ${l.credit_number}.`, path: `/vendor-credits/${l.credit_id}`, label: 'Open the credit' }),
  vendor_credit_void: (l) => ({ text: `This entry reverses vendor credit ${l.credit_number}, which was voided.`, path: `/vendor-credits/${l.credit_id}`, label: 'Open the credit' }),
};

export function useEntryOpener(edit) {
  const [owner, setOwner] = useState(null);

  async function open(entry) {
    if (!entry || !entry.id) return edit(entry);
    const link = await api.get(`/api/transactions/${entry.id}/invoice-link`, { silent: true }).catch(() => null);
    const describe = link && link.linked && KINDS[link.kind];
    if (describe) setOwner({ ...describe(link), entry });
    else edit(entry);
  }

  const close = () => setOwner(null);
  const dialog = html`
    <${Modal} open=${owner !== null} title="An entry of a document" onClose=${close}>
      ${owner && html`
        <p>${owner.text} Its amounts, accounts and date change on that document; here only its Segment can change.</p>
        <div class="form-actions">
          <a class="btn btn-primary" href=${href(owner.path)} onClick=${close}>${owner.label}</a>
          <button type="button" class="btn" onClick=${() => { const { entry } = owner; close(); edit(entry); }}>Change its Segment</button>
          <button type="button" class="btn" onClick=${close}>Close</button>
        </div>`}
    <//>`;
  return [open, dialog];
}
