// What the editors of document drafts (invoices, bills, vendor credits)
// share: the fields with the due date that follows the terms until one is
// typed, the company's Segment requirement, the unsaved-work guard for what
// the user typed, and saving as a draft before posting, so a refused posting
// loses nothing typed.
import { useEffect, useRef, useState } from 'preact/hooks';
import { api } from '../api.js';
import { notify } from '../notices.js';
import { useUnsaved } from '../unsaved.js';

// The due date that terms such as "Net 30" give: all their digits as days; any other terms, the document date.
export function termsDueDate(date, terms) {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(String(date ?? ''))) return '';
  const text = String(terms ?? '').trim().toLowerCase();
  const digits = text.replace(/\D/g, '');
  if (!text.startsWith('net') || !digits) return date;
  const due = new Date(`${date}T00:00:00Z`);
  due.setUTCDate(due.getUTCDate() + Number(digits));
  return Number.isNaN(due.getTime()) ? '' : due.toISOString().slice(0, 10);
}

// `initial` are the editor's fields; `dateKey` names the document date whose
// due date follows the terms (none for a document without terms), and
// `dueTyped` whether the stored due date was typed. Changes through `update`,
// `set`, `setDue` and `setLines` are the user's and arm the guard;
// `setFields` is for what the screen fills in itself.
export function useDocumentFields(initial, { dateKey = null, dueTyped: typedAtFirst = false } = {}) {
  const [fields, setFields] = useState(initial);
  const [dueTyped, setDueTyped] = useState(typedAtFirst);
  const [touched, setTouched] = useState(false);
  const [segmentRequired, setSegmentRequired] = useState(false);
  useUnsaved(touched);

  useEffect(() => {
    api.get('/api/company/profile', { silent: true }).then((p) => setSegmentRequired(!!p.segment_required)).catch(() => {});
  }, []);

  const update = (values) => {
    setTouched(true);
    setFields((f) => {
      const next = { ...f, ...values };
      return dueTyped || !dateKey ? next : { ...next, due_date: termsDueDate(next[dateKey], next.terms) };
    });
  };
  return {
    fields,
    setFields,
    update,
    set: (key) => (value) => update({ [key]: value }),
    setDue: (value) => { setTouched(true); setDueTyped(true); setFields((f) => ({ ...f, due_date: value })); },
    setLines: (next) => { setTouched(true); setFields((f) => ({ ...f, lines: typeof next === 'function' ? next(f.lines) : next })); },
    segmentRequired,
    saved: () => setTouched(false),
  };
}

// Saves the draft at `path` (POST for a new one, PUT once it has an id),
// then posts it through `${path}/${id}/${postVerb}` when `posting`; answers
// the draft's id. `words` are the notices: { saved, posted }.
export function useDraftSaver(path, existingId) {
  const savedId = useRef(null); // a new document, once its first save created it
  return async (body, { posting, postVerb, words }) => {
    let id = existingId || savedId.current;
    if (id) await api.put(`${path}/${id}`, body, { silent: true });
    else id = savedId.current = (await api.post(path, body, { silent: true })).id;
    if (posting) {
      await api.post(`${path}/${id}/${postVerb}`, {}, { silent: true });
      notify(words.posted, 'info');
    } else {
      notify(words.saved, 'info');
    }
    return id;
  };
}
