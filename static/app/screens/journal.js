import { html } from '../html.js';
import { Placeholder } from './placeholder.js';

export const Journal = () => html`<${Placeholder} title="Journal"
  about="Journal entries: every debit and credit of the books, with their dates, Segments and memos." />`;
