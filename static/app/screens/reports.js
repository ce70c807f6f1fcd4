import { html } from '../html.js';
import { Placeholder } from './placeholder.js';

export const Reports = () => html`<${Placeholder} title="Reports"
  about="Profit and loss, balance sheet, account detail and the tax pages." />`;
