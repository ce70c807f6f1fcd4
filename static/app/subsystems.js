// The screens of the application and where the sidebar leads. A route's
// `section` is the sidebar entry it belongs to.
import { Accounts } from './screens/accounts.js';
import { ApAging, ArAging } from './screens/ar-aging.js';
import { CashRequirements } from './screens/cash-requirements.js';
import { Contractors1099 } from './screens/contractors-1099.js';
import { CustomerStatement } from './screens/customer-statement.js';
import { Bill } from './screens/bill.js';
import { Bills } from './screens/bills.js';
import { Budgets } from './screens/budgets.js';
import { AccountRegister } from './screens/account-register.js';
import { Dashboard } from './screens/dashboard.js';
import { Deposits } from './screens/deposits.js';
import { Depreciation } from './screens/depreciation.js';
import { Invoice } from './screens/invoice.js';
import { Invoices } from './screens/invoices.js';
import { Import } from './screens/import.js';
import { Journal } from './screens/journal.js';
import { Loans } from './screens/loans.js';
import { Mileage } from './screens/mileage.js';
import { Payees } from './screens/payees.js';
import { Properties } from './screens/properties.js';
import { PurchaseOrder } from './screens/purchase-order.js';
import { PurchaseOrders } from './screens/purchase-orders.js';
import { Reconcile } from './screens/reconcile.js';
import { RecurringBill } from './screens/recurring-bill.js';
import { RecurringBills } from './screens/recurring-bills.js';
import { ReconcileReport } from './screens/reconcile-report.js';
import { Reports } from './screens/reports.js';
import { Settings } from './screens/settings.js';
import { Tax } from './screens/tax.js';
import { VendorCredit } from './screens/vendor-credit.js';
import { VendorCreditApply } from './screens/vendor-credit-apply.js';
import { VendorCredits } from './screens/vendor-credits.js';

export const SECTIONS = [
  { path: '/dashboard', label: 'Dashboard' },
  { path: '/journal', label: 'Journal' },
  { path: '/accounts', label: 'Accounts' },
  { path: '/payees', label: 'Payees' },
  { path: '/properties', label: 'Properties' },
  { path: '/bills', label: 'Bills' },
  { path: '/vendor-credits', label: 'Vendor credits' },
  { path: '/purchase-orders', label: 'Purchase orders' },
  { path: '/recurring-bills', label: 'Recurring bills' },
  { path: '/invoices', label: 'Invoices' },
  { path: '/ar-aging', label: 'Receivables aging' },
  { path: '/ap-aging', label: 'Payables aging' },
  { path: '/cash-requirements', label: 'Cash requirements' },
  { path: '/1099', label: '1099 contractors' },
  { path: '/depreciation', label: 'Depreciation' },
  { path: '/loans', label: 'Loans' },
  { path: '/mileage', label: 'Mileage' },
  { path: '/reconcile', label: 'Reconcile' },
  { path: '/deposits', label: 'Deposits' },
  { path: '/import', label: 'Import' },
  { path: '/reports', label: 'Reports' },
  { path: '/budgets', label: 'Budgets' },
  { path: '/tax', label: 'Tax forms' },
  { path: '/settings', label: 'Settings' },
];

export const ROUTES = [
  { pattern: '/', section: '/dashboard', screen: Dashboard },
  { pattern: '/dashboard', section: '/dashboard', screen: Dashboard },
  { pattern: '/journal', section: '/journal', screen: Journal },
  { pattern: '/accounts', section: '/accounts', screen: Accounts },
  { pattern: '/register/:id', section: '/register', screen: AccountRegister },
  { pattern: '/payees', section: '/payees', screen: Payees },
  { pattern: '/properties', section: '/properties', screen: Properties },
  { pattern: '/bills', section: '/bills', screen: Bills },
  { pattern: '/bills/:id', section: '/bills', screen: Bill },
  { pattern: '/vendor-credits', section: '/vendor-credits', screen: VendorCredits },
  { pattern: '/vendor-credits/:id', section: '/vendor-credits', screen: VendorCredit },
  { pattern: '/vendor-credits/:id/apply', section: '/vendor-credits', screen: VendorCreditApply },
  { pattern: '/purchase-orders', section: '/purchase-orders', screen: PurchaseOrders },
  { pattern: '/purchase-orders/:id', section: '/purchase-orders', screen: PurchaseOrder },
  { pattern: '/recurring-bills', section: '/recurring-bills', screen: RecurringBills },
  { pattern: '/recurring-bills/:id', section: '/recurring-bills', screen: RecurringBill },
  { pattern: '/invoices', section: '/invoices', screen: Invoices },
  { pattern: '/invoices/:id', section: '/invoices', screen: Invoice },
  { pattern: '/ar-aging', section: '/ar-aging', screen: ArAging },
  { pattern: '/ap-aging', section: '/ap-aging', screen: ApAging },
  { pattern: '/cash-requirements', section: '/cash-requirements', screen: CashRequirements },
  { pattern: '/1099', section: '/1099', screen: Contractors1099 },
  { pattern: '/statements/:id', section: '/ar-aging', screen: CustomerStatement },
  { pattern: '/depreciation', section: '/depreciation', screen: Depreciation },
  { pattern: '/loans', section: '/loans', screen: Loans },
  { pattern: '/mileage', section: '/mileage', screen: Mileage },
  { pattern: '/reconcile', section: '/reconcile', screen: Reconcile },
  { pattern: '/reconcile/:id/report', section: '/reconcile', screen: ReconcileReport },
  { pattern: '/deposits', section: '/deposits', screen: Deposits },
  { pattern: '/import', section: '/import', screen: Import },
  { pattern: '/reports', section: '/reports', screen: Reports },
  { pattern: '/budgets', section: '/budgets', screen: Budgets },
  { pattern: '/tax', section: '/tax', screen: Tax },
  { pattern: '/settings', section: '/settings', screen: Settings },
];
