// Loans on the rental properties: each loan with its balance and this year's
// interest, its payments, recording a payment with the split into interest,
// principal and escrow proposed from the balance (and editable), the lender
// paying a bill out of escrow, and the printable loans report.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { useAccounts } from '../accounts.js';
import { formatDate, proposedDate } from '../dates.js';
import { notify } from '../notices.js';
import { formatMoney, parseMoney, sumMoney } from '../money.js';
import { AccountField } from '../components/account-picker.js';
import { Chart, CHART_COLOURS, categoryChartOptions } from '../components/chart.js';
import { ConfirmDialog } from '../components/confirm-dialog.js';
import { DataTable } from '../components/data-table.js';
import { receiptsColumn, useAttachmentCounts } from '../components/attachments.js';
import { DateField } from '../components/date-input.js';
import { CheckboxField, TextField } from '../components/field.js';
import { Form } from '../components/form.js';
import { Modal } from '../components/modal.js';
import { MoneyField } from '../components/money-input.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { SegmentField } from '../components/segments.js';

const thisYear = () => new Date().getFullYear();
const ofType = (list, type) => list.filter((a) => a.type === type);
const money = (text) => parseMoney(text) ?? text; // unreadable text goes as typed, for the server's sentence

export function Loans() {
  const [data, setData] = useState({ loans: [], total_balance: 0, total_escrow: 0, loading: true, error: '' });
  const [version, setVersion] = useState(0);
  const [openId, setOpenId] = useState(null);
  const [dialog, setDialog] = useState(null); // { kind: 'new' | 'edit' | 'payment' | 'escrow', loan }

  useEffect(() => {
    api.get('/api/loans', { query: { year: thisYear() }, silent: true })
      .then((d) => setData({ ...d, loading: false, error: '' }))
      .catch((err) => setData((d) => ({ ...d, loading: false, error: err.message })));
  }, [version]);
  const changed = () => { setDialog(null); setVersion((v) => v + 1); };
  const open = data.loans.find((l) => l.id === openId) || null;

  const receipts = useAttachmentCounts('loan', data.loans.map((l) => l.id));
  const columns = [
    { key: 'lender', label: 'Lender' },
    { key: 'property_tag', label: 'Property' },
    { key: 'rate_pct', label: 'Rate', render: (l) => `${l.rate_pct} %` },
    { key: 'payment', label: 'Payment', kind: 'money' },
    { key: 'balance', label: 'Balance', kind: 'money' },
    { key: 'interest_year', label: `Interest ${thisYear()}`, kind: 'money' },
    { key: 'escrow_balance', label: 'Escrow held', kind: 'money' },
    { key: 'months_remaining', label: 'Months left', render: (l) => (l.months_remaining === null ? '—' : String(l.months_remaining)) },
    receiptsColumn('loan', receipts, (l) => `the ${l.lender} loan`),
  ];
  const footer = html`<tr><th scope="row" colspan="4">All loans</th><td class="num">${formatMoney(data.total_balance)}</td><td></td>
    <td class="num">${formatMoney(data.total_escrow)}</td><td></td><td></td></tr>`;

  return html`
    <${ScreenHeader} title="Loans" actions=${html`
      <a class="btn" href=${`/reports/loans?year=${thisYear() - 1}`} target="_blank" rel="noopener">Loans report</a>
      <button type="button" class="btn btn-primary" onClick=${() => setDialog({ kind: 'new' })}>New loan</button>`} />
    ${data.loading && html`<${Progress} label="Loading the loans…" />`}
    ${data.error && html`<p class="error" role="alert">${data.error}</p>`}
    <section class="card">
      <p class="card-note">A payment is split into interest (an expense, on the mortgage line of Schedule E), principal (repays the loan) and escrow (still yours until the lender pays a tax or insurance bill). The lender's statement is the authority: change the proposed split to match it.</p>
      <${DataTable} caption="Loans" columns=${columns} rows=${data.loans} onActivate=${(l) => setOpenId(l.id)} footer=${data.loans.length > 0 && footer}
                    empty="No loans yet. Add the mortgage with the balance from the lender's latest statement." />
    </section>
    ${open && html`<${LoanCard} loan=${open} onDialog=${setDialog} onChanged=${changed} />`}
    <${Modal} open=${dialog !== null} onClose=${() => setDialog(null)}
              title=${dialog ? { new: 'New loan', edit: 'Change the loan', payment: 'Record a payment', escrow: 'Paid from escrow' }[dialog.kind] : ''}>
      ${dialog && (dialog.kind === 'new' || dialog.kind === 'edit') && html`<${LoanForm} loan=${dialog.loan} onDone=${(id) => { if (id) setOpenId(id); changed(); }} onCancel=${() => setDialog(null)} />`}
      ${dialog && dialog.kind === 'payment' && html`<${PaymentForm} loan=${dialog.loan} onDone=${changed} onCancel=${() => setDialog(null)} />`}
      ${dialog && dialog.kind === 'escrow' && html`<${EscrowForm} loan=${dialog.loan} onDone=${changed} onCancel=${() => setDialog(null)} />`}
    <//>`;
}

function LoanCard({ loan, onDialog, onChanged }) {
  const [removing, setRemoving] = useState(null); // a payment, or 'loan'
  const columns = [
    { key: 'pay_date', label: 'Date', kind: 'date' },
    { key: 'kind', label: 'Event', render: (p) => (p.kind === 'escrow_out' ? `Paid from escrow: ${p.account_name}` : 'Payment') },
    { key: 'total', label: 'Total', kind: 'money' },
    { key: 'interest', label: 'Interest', kind: 'money' },
    { key: 'principal', label: 'Principal', kind: 'money' },
    { key: 'escrow', label: 'Escrow', kind: 'money' },
    { key: 'notes', label: 'Notes' },
  ];
  async function remove() {
    if (removing === 'loan') {
      await api.del(`/api/loans/${loan.id}`, { silent: true });
      notify(`The ${loan.lender} loan was deleted.`, 'info');
    } else {
      await api.del(`/api/loans/${loan.id}/payments/${removing.id}`, { silent: true });
      notify('The payment and its entry were removed.', 'info');
    }
    setRemoving(null);
    onChanged();
  }
  return html`
    <section class="card" aria-labelledby="loan-title">
      <div class="card-head">
        <h2 id="loan-title">${loan.lender}${loan.property_tag ? ` — ${loan.property_tag}` : ''}</h2>
        <div class="toolbar-actions">
          <button type="button" class="btn btn-primary" onClick=${() => onDialog({ kind: 'payment', loan })}>Record payment</button>
          <button type="button" class="btn" onClick=${() => onDialog({ kind: 'escrow', loan })}>Paid from escrow</button>
          <button type="button" class="btn" onClick=${() => onDialog({ kind: 'edit', loan })}>Change</button>
          <button type="button" class="btn btn-danger-quiet" onClick=${() => setRemoving('loan')}>Delete</button>
        </div>
      </div>
      <p class="card-note">Balance ${formatMoney(loan.balance)} · escrow held ${formatMoney(loan.escrow_balance)} · ${loan.rate_pct} % a year · payment ${formatMoney(loan.payment)} with ${formatMoney(loan.escrow)} escrow · opened at ${formatMoney(loan.opening)} on ${formatDate(loan.opening_on)}${loan.is_active ? '' : ' · closed'}</p>
      <${DataTable} caption=${`Payments on the ${loan.lender} loan`} columns=${columns} rows=${loan.payments} onActivate=${setRemoving}
                    empty="No payments recorded yet." />
      <p class="hint">Choose a payment to remove it with its entry.</p>
      ${loan.payments.some((p) => p.kind === 'payment') && html`<${BalanceChart} loan=${loan} />`}
      <${ConfirmDialog} open=${removing !== null} danger confirmLabel="Remove" onConfirm=${remove} onClose=${() => setRemoving(null)}
                        title=${removing === 'loan' ? 'Delete the loan?' : 'Remove the payment?'}>
        <p>${removing === 'loan' ? 'The loan and its opening entry, if it has one, are deleted.' : 'The payment and its journal entry are removed; the balance goes back up by its principal.'}</p>
      <//>
    </section>`;
}

// The balance owed from the opening date through each payment recorded.
function BalanceChart({ loan }) {
  const points = useMemo(() => {
    let cents = Math.round(loan.opening * 100);
    const list = [{ date: loan.opening_on, balance: cents / 100 }];
    for (const p of loan.payments) {
      if (p.kind !== 'payment') continue;
      cents -= Math.round(p.principal * 100);
      list.push({ date: p.pay_date, balance: cents / 100 });
    }
    return list;
  }, [loan]);
  const labels = points.map((p) => formatDate(p.date));
  const options = useMemo(() => {
    const base = categoryChartOptions(labels, [{ label: 'Balance owed', colour: CHART_COLOURS.net }], { xLabel: 'Date', valueFormat: formatMoney });
    return {
      ...base,
      scales: { ...base.scales, y: { range: (_, min, max) => [0, Math.max(max, 1) * 1.05] } },
      axes: [base.axes[0], { ...base.axes[1], size: 96 }],
      padding: [8, 48, 0, 0], // room for the last date
      legend: { show: true, live: false },
    };
  }, [labels.join()]);
  const data = useMemo(() => [points.map((_, i) => i), points.map((p) => p.balance)], [points]);
  return html`
    <${Chart} options=${options} data=${data} height=${200} label=${`Balance owed to ${loan.lender} after each payment`}>
      <table class="sr-only">
        <caption>Balance owed after each payment</caption>
        <thead><tr><th scope="col">Date</th><th scope="col">Balance</th></tr></thead>
        <tbody>${points.map((p, i) => html`<tr key=${i}><td>${formatDate(p.date)}</td><td>${formatMoney(p.balance)}</td></tr>`)}</tbody>
      </table>
    <//>`;
}

function LoanForm({ loan, onDone, onCancel }) {
  const { list } = useAccounts();
  const [fields, setFields] = useState(() => ({
    lender: loan ? loan.lender : '',
    property_tag: loan ? loan.property_tag : '',
    description: loan ? loan.description : '',
    opening: loan ? formatMoney(loan.opening) : '',
    opening_on: loan ? loan.opening_on : proposedDate(),
    rate_pct: loan ? String(loan.rate_pct) : '',
    payment: loan ? formatMoney(loan.payment) : '',
    escrow: loan ? formatMoney(loan.escrow) : '',
    amount: loan ? formatMoney(loan.original) : '',
    notes: loan ? loan.notes : '',
    opening_entry_account_id: null,
    is_active: loan ? loan.is_active : 1,
  }));
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));
  const frozen = loan && loan.payments.length > 0;

  async function save() {
    const body = { ...fields, opening: money(fields.opening), payment: money(fields.payment), escrow: money(fields.escrow), amount: money(fields.amount) };
    if (loan) {
      await api.put(`/api/loans/${loan.id}`, body, { silent: true });
      notify(`The ${fields.lender.trim() || loan.lender} loan was saved.`, 'info');
      onDone();
    } else {
      const answer = await api.post('/api/loans', body, { silent: true });
      notify(`The ${fields.lender.trim()} loan was added.`, 'info');
      onDone(answer.id);
    }
  }

  return html`
    <${Form} onSubmit=${save} onCancel=${onCancel} submitLabel=${loan ? 'Save loan' : 'Add loan'}>
      <${TextField} label="Lender" value=${fields.lender} onChange=${set('lender')} required autocomplete="off" />
      <${SegmentField} label="Property" value=${fields.property_tag} onChange=${set('property_tag')} />
      <${TextField} label="Description" value=${fields.description} onChange=${set('description')} hint="For example “30-year fixed”." />
      <${MoneyField} label="Balance owed" value=${fields.opening} onChange=${set('opening')} required disabled=${frozen}
                     hint=${frozen ? 'Fixed once a payment is recorded.' : 'From the lender’s statement on the date below.'} />
      <${DateField} label="Balance as of" value=${fields.opening_on} onChange=${set('opening_on')} required disabled=${frozen} />
      <${TextField} label="Interest rate (% a year)" value=${fields.rate_pct} onChange=${set('rate_pct')} inputmode="decimal" hint="For example 6.5." />
      <${MoneyField} label="Monthly payment" value=${fields.payment} onChange=${set('payment')} hint="The whole payment, escrow included." />
      <${MoneyField} label="Escrow part" value=${fields.escrow} onChange=${set('escrow')} />
      <${MoneyField} label="Amount first borrowed" value=${fields.amount} onChange=${set('amount')} />
      ${!loan && html`
        <${AccountField} label="Bring the balance onto the books against" value=${fields.opening_entry_account_id}
                         onChange=${set('opening_entry_account_id')} accounts=${ofType(list, 'equity')}
                         hint="Leave empty when the loan is already in your opening balances; choosing an equity account posts the balance once." />`}
      <${TextField} label="Notes" value=${fields.notes} onChange=${set('notes')} />
      ${loan && html`<${CheckboxField} label="Closed (paid off or refinanced)" checked=${!fields.is_active}
                                        onChange=${(closed) => set('is_active')(closed ? 0 : 1)} />`}
    <//>`;
}

function PaymentForm({ loan, onDone, onCancel }) {
  const { list } = useAccounts();
  const banks = ofType(list, 'asset');
  const [fields, setFields] = useState(() => ({
    pay_date: proposedDate(),
    bank_account_id: (banks.find((a) => a.is_bank) || banks[0] || {}).id ?? null,
    total: formatMoney(loan.payment),
    interest: '',
    principal: '',
    escrow: '',
    notes: '',
  }));
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));

  // The split proposed from the balance for the total as it stands; an
  // answer for a total typed over since is dropped.
  const total = parseMoney(fields.total);
  const [beyondOwed, setBeyondOwed] = useState('');
  useEffect(() => {
    if (!total) return undefined;
    let current = true;
    api.get(`/api/loans/${loan.id}/next`, { query: { total }, silent: true }).then((next) => {
      if (!current) return;
      setFields((f) => ({ ...f, interest: formatMoney(next.interest), principal: formatMoney(next.principal), escrow: formatMoney(next.escrow) }));
      setBeyondOwed(next.note || '');
    }).catch(() => {});
    return () => { current = false; };
  }, [total]);

  const parts = sumMoney([fields.interest, fields.principal, fields.escrow]);
  const addsUp = total && parts === total;

  async function save() {
    const body = { ...fields, total: money(fields.total), interest: money(fields.interest), principal: money(fields.principal), escrow: money(fields.escrow) };
    await api.post(`/api/loans/${loan.id}/payments`, body, { silent: true });
    notify(`Payment of ${formatMoney(body.total)} to ${loan.lender} recorded.`, 'info');
    onDone();
  }

  return html`
    <${Form} onSubmit=${save} onCancel=${onCancel} submitLabel="Record payment">
      <${DateField} label="Paid on" value=${fields.pay_date} onChange=${set('pay_date')} required />
      <${AccountField} label="Paid from" value=${fields.bank_account_id} onChange=${set('bank_account_id')} accounts=${banks} required />
      <${MoneyField} label="Total paid" value=${fields.total} onChange=${set('total')} required />
      <fieldset class="split">
        <legend>Split (proposed from the balance of ${formatMoney(loan.balance)}; change it to match the statement)</legend>
        <${MoneyField} label="Interest" value=${fields.interest} onChange=${set('interest')} />
        <${MoneyField} label="Principal" value=${fields.principal} onChange=${set('principal')} />
        <${MoneyField} label="Escrow" value=${fields.escrow} onChange=${set('escrow')} />
        <p class=${addsUp ? 'hint' : 'field-error'} role="status">The parts come to ${formatMoney(parts)}${addsUp ? '.' : `, not ${formatMoney(total || 0)}.`}</p>
        ${beyondOwed && html`<p class="field-error" role="alert">${beyondOwed}</p>`}
      </fieldset>
      <${TextField} label="Notes" value=${fields.notes} onChange=${set('notes')} />
    <//>`;
}

function EscrowForm({ loan, onDone, onCancel }) {
  const { list } = useAccounts();
  const [fields, setFields] = useState({ kind: 'escrow_out', pay_date: proposedDate(), amount: '', account_id: null, notes: '' });
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));
  async function save() {
    await api.post(`/api/loans/${loan.id}/payments`, { ...fields, amount: money(fields.amount) }, { silent: true });
    notify(`${loan.lender} paid ${formatMoney(money(fields.amount))} from escrow.`, 'info');
    onDone();
  }
  return html`
    <${Form} onSubmit=${save} onCancel=${onCancel} submitLabel="Record payout">
      <p class="hint">When the lender pays the property tax or insurance bill, that is when the expense is incurred. Escrow held: ${formatMoney(loan.escrow_balance)}.</p>
      <${DateField} label="Paid on" value=${fields.pay_date} onChange=${set('pay_date')} required />
      <${MoneyField} label="Amount" value=${fields.amount} onChange=${set('amount')} required />
      <${AccountField} label="Expense" value=${fields.account_id} onChange=${set('account_id')} accounts=${ofType(list, 'expense')} required />
      <${TextField} label="Notes" value=${fields.notes} onChange=${set('notes')} />
    <//>`;
}
