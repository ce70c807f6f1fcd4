// The check page on screen: print offsets typed in, or nudged with the arrow
// keys by 1/100 inch, applied at once and kept per company in this browser
// (the next check of the company prints where this one did), and the payee
// and memo as corrected on the check, copied to the stubs.
const STEP = 0.01;
const controls = document.querySelector('[data-company]');
const key = `quilby.check-offsets.${controls.dataset.company}`;
const fields = { dx: document.getElementById('dx'), dy: document.getElementById('dy') };

const round = (value) => Math.round(value * 1000) / 1000;
const readNumber = (text) => {
  const value = Number(text);
  return Number.isFinite(value) ? round(value) : 0;
};

function stored() {
  try {
    const saved = JSON.parse(localStorage.getItem(key) || 'null');
    return saved && typeof saved === 'object' ? { dx: readNumber(saved.dx), dy: readNumber(saved.dy) } : null;
  } catch {
    return null;
  }
}

function apply(offsets, { keep = true } = {}) {
  for (const name of ['dx', 'dy']) {
    document.documentElement.style.setProperty(`--${name}`, `${offsets[name]}in`);
    if (document.activeElement !== fields[name]) fields[name].value = String(offsets[name]);
  }
  if (!keep) return;
  localStorage.setItem(key, JSON.stringify(offsets));
  const url = new URL(window.location.href);
  url.searchParams.set('dx', String(offsets.dx));
  url.searchParams.set('dy', String(offsets.dy));
  window.history.replaceState(null, '', url);
}

const current = () => ({ dx: readNumber(fields.dx.value), dy: readNumber(fields.dy.value) });

// Offsets in the address win (they are what was asked for); else the company's own.
const asked = new URL(window.location.href).searchParams;
if (!asked.has('dx') && !asked.has('dy')) {
  const saved = stored();
  if (saved) apply(saved, { keep: false });
}

for (const field of Object.values(fields)) field.addEventListener('input', () => apply(current()));

const MOVES = { ArrowLeft: ['dx', -STEP], ArrowRight: ['dx', STEP], ArrowUp: ['dy', -STEP], ArrowDown: ['dy', STEP] };
document.addEventListener('keydown', (event) => {
  const move = MOVES[event.key];
  // in a number field the arrows step it natively (which comes back as
  // input), and in the payee or memo they move the caret
  const typing = event.target instanceof HTMLInputElement || event.target.isContentEditable;
  if (!move || typing || event.altKey || event.ctrlKey || event.metaKey) return;
  event.preventDefault();
  const offsets = current();
  offsets[move[0]] = round(offsets[move[0]] + move[1]);
  apply(offsets);
});

document.getElementById('reset').addEventListener('click', () => apply({ dx: 0, dy: 0 }));
document.getElementById('print').addEventListener('click', () => window.print());

// A payee or memo corrected on the check is what the stubs show too.
for (const name of ['payee', 'memo']) {
  const source = document.querySelector(`[data-field="${name}"]`);
  source.addEventListener('input', () => {
    for (const copy of document.querySelectorAll(`[data-copy="${name}"]`)) copy.textContent = source.textContent;
  });
}
