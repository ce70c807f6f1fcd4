// Choosing an account by typing part of its code or name (a combobox):
// arrows move through the matches, Enter takes the highlighted one, Esc
// closes the list. Tab takes a match only when it cannot be the wrong one:
// an exact code or name, or the only one matching at a word start (a match
// inside a word is never certain). Where nothing matches at a word start
// and accounts may be made here, Tab offers a new account named as typed;
// a second Tab moves on. `value` is the account id (or null);
// `onChange(id, account)`.
//
// `prefer` (account types, such as ['expense']) lists those types first
// within each rank; `suggested` (an account id, from history) ranks after
// the word matches; `allowCreate` offers a new account named as typed, of
// the first preferred type.
import { useId, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { html } from '../html.js';
import { Field } from './field.js';
import { NewAccountDialog } from './new-account-dialog.js';

const SHOWN = 50;

export const accountLabel = (a) => (a ? `${a.code} · ${a.name}` : '');

const EXACT = 0;
const CODE_START = 1;
const WHOLE_WORD = 2;
const WORD_START = 3;
const SUGGESTED = 4;
const INSIDE = 5;
const WORD_RANKS = WORD_START; // ranks up to here match at a word boundary

const wordChar = (c) => c !== undefined && /[a-z0-9]/.test(c);

function rankOf(account, q, suggested) {
  const code = String(account.code).toLowerCase();
  const name = String(account.name).toLowerCase();
  if (code === q || name === q || accountLabel(account).toLowerCase() === q) return EXACT;
  if (code.startsWith(q)) return CODE_START;
  let best = null;
  for (let at = name.indexOf(q); at >= 0; at = name.indexOf(q, at + 1)) {
    if (wordChar(name[at - 1])) continue;
    if (!wordChar(name[at + q.length])) return WHOLE_WORD;
    best = WORD_START;
  }
  if (best !== null) return best;
  if (!name.includes(q) && !code.includes(q)) return null;
  return account.id === suggested ? SUGGESTED : INSIDE;
}

// The matches, best first, each with its rank.
export function rankAccounts(accounts, query, { prefer = [], suggested = null } = {}) {
  const q = query.trim().toLowerCase();
  const typeOrder = (a) => (prefer.includes(a.type) ? prefer.indexOf(a.type) : prefer.length);
  const ranked = [];
  for (const account of accounts) {
    const rank = q ? rankOf(account, q, suggested) : account.id === suggested ? SUGGESTED : INSIDE;
    if (rank !== null) ranked.push({ account, rank });
  }
  ranked.sort((a, b) => a.rank - b.rank || typeOrder(a.account) - typeOrder(b.account)
    || String(a.account.code).localeCompare(String(b.account.code), undefined, { numeric: true }));
  return ranked;
}

export function matchAccounts(accounts, query, options) {
  return rankAccounts(accounts, query, options).slice(0, SHOWN).map((r) => r.account);
}

// The account that Tab (or leaving the field) may take without asking, or null.
export function certainMatch(ranked) {
  if (ranked.length === 0) return null;
  if (ranked[0].rank === EXACT) return ranked[0].account;
  const wordMatches = ranked.filter((r) => r.rank <= WORD_RANKS);
  return wordMatches.length === 1 ? wordMatches[0].account : null;
}

export function AccountPicker({ accounts = [], value = null, onChange, placeholder = 'Type a code or name', id,
  prefer = [], suggested = null, allowCreate = false, ...rest }) {
  const listId = useId();
  const selected = accounts.find((a) => a.id === value) || null;
  const [text, setText] = useState(null); // null while not typing: show the selection
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const [creating, setCreating] = useState(null); // the name typed for a new account
  const [offered, setOffered] = useState(false); // Tab offered to make the account
  const input = useRef(null);
  const wasCreating = useRef(false);
  // the dialog goes away with its focus: the keyboard comes back to this field
  useLayoutEffect(() => {
    if (creating !== null) wasCreating.current = true;
    else if (wasCreating.current && input.current) {
      wasCreating.current = false;
      input.current.focus();
    }
  }, [creating]);
  const typing = text !== null;
  const ranked = useMemo(() => (typing ? rankAccounts(accounts, text, { prefer, suggested }) : []),
    [accounts, text, typing, suggested, prefer.join()]);
  const matches = ranked.slice(0, SHOWN).map((r) => r.account);
  const canCreate = allowCreate && typing && text.trim() !== '' && !(ranked[0] && ranked[0].rank === EXACT);
  const options = canCreate ? [...matches, 'create'] : matches;
  const pending = typing && !open && text.trim() !== '';

  function choose(account) {
    setText(null);
    setOpen(false);
    onChange(account ? account.id : null, account);
  }

  function take(option) {
    if (option === 'create') {
      setOpen(false);
      setCreating(text.trim());
    } else if (option) {
      choose(option);
    }
  }

  function keyDown(event) {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (!open) {
        if (!typing) setText('');
        setOpen(true);
        setActive(0);
        return;
      }
      const step = event.key === 'ArrowDown' ? 1 : -1;
      setActive((i) => Math.max(0, Math.min(options.length - 1, i + step)));
    } else if (event.key === 'Enter' && open) {
      event.preventDefault(); // choosing is not submitting the form
      event.stopPropagation();
      take(options[active]);
    } else if (event.key === 'Tab' && typing && text.trim()) {
      const certain = certainMatch(ranked);
      if (certain) {
        choose(certain);
      } else if (canCreate && !offered && !ranked.some((r) => r.rank <= WORD_RANKS)) {
        event.preventDefault();
        setOffered(true);
        setOpen(true);
        setActive(matches.length);
      } else {
        setOpen(false);
      }
    } else if (event.key === 'Escape' && typing) {
      event.preventDefault();
      event.stopPropagation(); // close the list, not the dialog around it
      setText(null);
      setOpen(false);
    }
  }

  // Leaving the field takes only a certain match; other typing stays in the
  // field, marked, so nothing goes to an account the user did not choose.
  function blur() {
    setOpen(false);
    if (!typing) return;
    if (text.trim() === '') return choose(null);
    const certain = certainMatch(ranked);
    if (certain) choose(certain);
  }

  const activeOption = open ? options[active] : undefined;
  const optionId = (option) => `${listId}-${option === 'create' ? 'create' : option.id}`;
  const hintId = `${listId}-pending`;
  const described = [rest['aria-describedby'], pending ? hintId : null].filter(Boolean).join(' ') || undefined;
  return html`
    <div class="combobox">
      <input ...${rest} ref=${input} id=${id} type="text" role="combobox" autocomplete="off" spellcheck="false"
             aria-autocomplete="list" aria-expanded=${open ? 'true' : 'false'} aria-controls=${listId}
             aria-activedescendant=${activeOption ? optionId(activeOption) : undefined} placeholder=${placeholder}
             aria-describedby=${described} aria-invalid=${pending ? 'true' : rest['aria-invalid']}
             value=${typing ? text : accountLabel(selected)}
             onInput=${(e) => { setText(e.currentTarget.value); setOpen(true); setActive(0); setOffered(false); }}
             onFocus=${(e) => e.currentTarget.select()} onKeyDown=${keyDown} onBlur=${blur} />
      <ul id=${listId} role="listbox" class="combobox-list" hidden=${!open}>
        ${matches.map((a, i) => html`
          <li key=${a.id} id=${optionId(a)} role="option" aria-selected=${i === active ? 'true' : 'false'}
              class=${`${i === active ? 'active' : ''} ${a.id === suggested ? 'suggested' : ''}`}
              onMouseDown=${(e) => { e.preventDefault(); choose(a); }}>
            <span class="code">${a.code}</span> ${a.name}${a.id === suggested && html` <span class="muted">(suggested)</span>`}
          </li>`)}
        ${canCreate && html`
          <li id=${optionId('create')} role="option" class=${`combobox-create ${active === matches.length ? 'active' : ''}`}
              aria-selected=${active === matches.length ? 'true' : 'false'}
              onMouseDown=${(e) => { e.preventDefault(); take('create'); }}>New account “${text.trim()}”…</li>`}
        ${open && options.length === 0 && html`<li class="combobox-empty" role="presentation">No account matches.</li>`}
      </ul>
      ${pending && html`<p class="field-error" id=${hintId}>${matches.length
        ? `“${text.trim()}” fits ${matches.length} accounts: choose one from the list (arrow keys, then Enter).`
        : `No account matches “${text.trim()}”.`}</p>`}
      ${creating !== null && html`
        <${NewAccountDialog} name=${creating} type=${prefer[0] || 'expense'}
                             onClose=${() => setCreating(null)}
                             onCreated=${(account) => { setCreating(null); choose(account); }} />`}
    </div>`;
}

export function AccountField({ label = 'Account', value, onChange, accounts, error, hint, required, ...rest }) {
  return html`
    <${Field} label=${label} error=${error} hint=${hint} required=${required}>
      ${(control) => html`<${AccountPicker} ...${control} ...${rest} accounts=${accounts} value=${value} onChange=${onChange} />`}
    <//>`;
}
