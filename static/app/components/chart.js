// A uPlot chart that follows its container's width and its data. `options`
// are uPlot's own (without width); a new options object rebuilds the chart.
// `label` describes the chart for screen readers; children may add a text
// alternative such as a table.
import uPlot from 'uplot';
import { useEffect, useRef } from 'preact/hooks';
import { html } from '../html.js';

export const CHART_COLOURS = { income: '#166534', expenses: '#b45309', net: '#1d4ed8' };

export function Chart({ options, data, label, height = 260, children = null }) {
  const box = useRef(null);
  const plot = useRef(null);

  useEffect(() => {
    const el = box.current;
    plot.current = new uPlot({ ...options, width: Math.max(el.clientWidth, 200), height }, data, el);
    const resize = new ResizeObserver(() => {
      if (plot.current) plot.current.setSize({ width: Math.max(el.clientWidth, 200), height });
    });
    resize.observe(el);
    return () => {
      resize.disconnect();
      plot.current.destroy();
      plot.current = null;
    };
  }, [options, height]);

  useEffect(() => {
    if (plot.current) plot.current.setData(data);
  }, [data]);

  return html`
    <figure class="chart">
      <div ref=${box} role="img" aria-label=${label}></div>
      ${children}
    </figure>`;
}

// Options for a few named series over category labels on the x axis
// (months, years): x values are the label indexes.
export function categoryChartOptions(labels, series, { xLabel = '', valueFormat = (v) => String(v) } = {}) {
  return {
    scales: { x: { time: false } },
    axes: [
      { values: (_, ticks) => ticks.map((t) => (Number.isInteger(t) ? labels[t] ?? '' : '')), splits: () => labels.map((_, i) => i) },
      { values: (_, ticks) => ticks.map(valueFormat), size: 70 },
    ],
    series: [
      { label: xLabel, value: (_, i) => (i === null ? '' : labels[i] ?? '') },
      ...series.map((s) => ({ label: s.label, stroke: s.colour, width: 2, points: { size: 6, fill: s.colour }, value: (_, v) => (v === null ? '' : valueFormat(v)) })),
    ],
    legend: { show: true },
    cursor: { drag: { x: false, y: false } },
  };
}

// Side-by-side bars: the categories stand half a step apart from the edges.
export function barOptions(labels, xLabel, series, valueFormat) {
  const base = categoryChartOptions(labels, series, { xLabel, valueFormat });
  const bars = (align) => uPlot.paths.bars({ size: [0.32, 36], gap: 2, align });
  return {
    ...base,
    scales: { x: { time: false, range: (_, min, max) => [min - 0.5, max + 0.5] }, y: { range: (_, min, max) => [Math.min(0, min), Math.max(max, 1) * 1.1] } },
    series: [base.series[0], ...base.series.slice(1).map((s, i) => ({ ...s, paths: bars(i === 0 ? -1 : 1), fill: series[i].colour, points: { show: false } }))],
    legend: { show: true, live: false },
  };
}
