// Writes the application icons (a white "Q" on the theme green) as PNG files
// beside this script. Run with: node static/make-icons.mjs
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const GREEN = [0x16, 0x65, 0x34];
const WHITE = [0xff, 0xff, 0xff];

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function png(size, pixel) {
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) {
    const row = y * (size * 4 + 1);
    raw[row] = 0; // filter: none
    for (let x = 0; x < size; x++) raw.set(pixel(x, y), row + 1 + x * 4);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// Shapes in unit coordinates (0..1, centre 0.5). `scale` shrinks the mark so
// that it stays inside the safe zone of a maskable icon.
function inMark(u, v, scale) {
  const x = (u - 0.5) / scale;
  const y = (v - 0.5) / scale;
  const r = Math.hypot(x, y);
  const ring = r <= 0.30 && r >= 0.19;
  // The tail: a thick stroke from inside the ring to below its right side.
  const t = Math.max(0, Math.min(1, ((x - 0.06) * 0.7071 + (y - 0.06) * 0.7071) / 0.30));
  const px = 0.06 + t * 0.30 * 0.7071;
  const py = 0.06 + t * 0.30 * 0.7071;
  const tail = Math.hypot(x - px, y - py) <= 0.055;
  return ring || tail;
}

function inTile(u, v, radius) {
  const dx = Math.max(Math.abs(u - 0.5) - (0.5 - radius), 0);
  const dy = Math.max(Math.abs(v - 0.5) - (0.5 - radius), 0);
  return Math.hypot(dx, dy) <= radius;
}

// 4x4 supersampling for smooth edges.
function icon(size, { maskable }) {
  const n = 4;
  return png(size, (x, y) => {
    let tile = 0;
    let mark = 0;
    for (let i = 0; i < n; i++) {
      for (let j = 0; j < n; j++) {
        const u = (x + (i + 0.5) / n) / size;
        const v = (y + (j + 0.5) / n) / size;
        const onTile = maskable || inTile(u, v, 0.18);
        if (!onTile) continue;
        tile++;
        if (inMark(u, v, maskable ? 0.8 : 1)) mark++;
      }
    }
    const total = n * n;
    if (tile === 0) return [0, 0, 0, 0];
    const k = mark / tile;
    const rgb = GREEN.map((g, c) => Math.round(g + (WHITE[c] - g) * k));
    return [...rgb, Math.round((255 * tile) / total)];
  });
}

const here = dirname(fileURLToPath(import.meta.url));
writeFileSync(join(here, 'icon-192.png'), icon(192, { maskable: false }));
writeFileSync(join(here, 'icon-512.png'), icon(512, { maskable: false }));
writeFileSync(join(here, 'icon-512-maskable.png'), icon(512, { maskable: true }));
