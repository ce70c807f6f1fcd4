// The date fields of a printed page's controls (inputs marked data-date with
// the company's display format): shown in that format like every other date
// of the page, sent as ISO text so the page's address stays canonical.
import { formatDate, parseDateInput } from './dates.js';

const fields = () => document.querySelectorAll('input[data-date]');

for (const form of new Set([...fields()].map((field) => field.form))) {
  form.addEventListener('submit', () => {
    for (const field of form.querySelectorAll('input[data-date]')) field.value = parseDateInput(field.value, field.dataset.date);
  });
}

// A page come back from the history shows what was sent: show it as typed again.
window.addEventListener('pageshow', (event) => {
  if (event.persisted) for (const field of fields()) field.value = formatDate(field.value, field.dataset.date);
});
