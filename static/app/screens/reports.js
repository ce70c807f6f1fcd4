// The financial statements: profit and loss, balance sheet and the detail
// of one account, each with its dates and a printable layout.
import { html } from '../html.js';
import { ScreenHeader } from '../components/screen-header.js';
import { Tabs } from '../components/tabs.js';
import { ProfitLoss } from './profit-loss.js';
import { BalanceSheet } from './balance-sheet.js';
import { AccountDetail } from './account-detail.js';
import { CashFlow } from './cash-flow.js';
import { BudgetActual } from './budget-actual.js';
import { PropertyPl } from './property-pl.js';
import { YearOverYear } from './year-over-year.js';
import { YearEndReview } from './year-end-review.js';
import { EquityStatement } from './equity-statement.js';
import { TrialBalance } from './trial-balance.js';
import { DailyBalance } from './daily-balance.js';
import { DepreciationReport } from './depreciation-report.js';
import { AuditLog } from './audit-log.js';

const VIEWS = [
  { key: 'profit-loss', label: 'Profit and loss', screen: ProfitLoss },
  { key: 'balance-sheet', label: 'Balance sheet', screen: BalanceSheet },
  { key: 'account-detail', label: 'Account detail', screen: AccountDetail },
  { key: 'cash-flow', label: 'Cash flow', screen: CashFlow },
  { key: 'budget-actual', label: 'Budget against actual', screen: BudgetActual },
  { key: 'property-pl', label: 'Property P&L', screen: PropertyPl },
  { key: 'year-over-year', label: 'Year over year', screen: YearOverYear },
  { key: 'year-end-review', label: 'Year-end review', screen: YearEndReview },
  { key: 'equity', label: 'Equity', screen: EquityStatement },
  { key: 'trial-balance', label: 'Trial balance', screen: TrialBalance },
  { key: 'daily-balance', label: 'Daily balance', screen: DailyBalance },
  { key: 'depreciation', label: 'Depreciation schedule', screen: DepreciationReport },
  { key: 'audit-log', label: 'Audit log', screen: AuditLog },
];

export function Reports({ query = {} }) {
  const view = VIEWS.find((v) => v.key === query.view) || VIEWS[0];
  const Screen = view.screen;
  return html`
    <${ScreenHeader} title="Reports" actions=${html`<button type="button" class="btn" onClick=${() => window.print()}>Print</button>`} />
    <${Tabs} path="/reports" param="view" items=${VIEWS} current=${view.key} label="Statements" />
    <${Screen} key=${JSON.stringify(query)} query=${query} />`;
}
