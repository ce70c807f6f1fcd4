// The balance of an account after each day that moved, as a stepped line
// over time with the days below zero marked: uPlot options and data, shared
// by the daily-balance screen and its printable page.
import uPlot from 'uplot';

export const BALANCE_COLOUR = '#1d4ed8';
export const NEGATIVE_COLOUR = '#b91c1c';

const seconds = (iso) => Date.UTC(Number(iso.slice(0, 4)), Number(iso.slice(5, 7)) - 1, Number(iso.slice(8, 10))) / 1000;

// rows: [{ date, balance }] in date order.
export function balanceChartData(rows) {
  return [rows.map((r) => seconds(r.date)), rows.map((r) => r.balance), rows.map((r) => (r.balance < 0 ? r.balance : null))];
}

export function balanceChartOptions(valueFormat) {
  const shown = (_, v) => (v === null || v === undefined ? '' : valueFormat(v));
  return {
    tzDate: (ts) => uPlot.tzDate(new Date(ts * 1000), 'Etc/UTC'),
    axes: [{}, { values: (_, ticks) => ticks.map(valueFormat), size: 80 }],
    series: [
      {},
      { label: 'Balance', stroke: BALANCE_COLOUR, width: 2, paths: uPlot.paths.stepped({ align: 1 }), points: { size: 5 }, value: shown },
      { label: 'Below zero', stroke: NEGATIVE_COLOUR, paths: () => null, points: { show: true, size: 8, fill: NEGATIVE_COLOUR }, value: shown },
    ],
    legend: { show: true },
    cursor: { drag: { x: false, y: false } },
  };
}
