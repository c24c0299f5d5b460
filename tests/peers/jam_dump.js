// Prints every message of a JAM base as the fidonet-jam reader sees it, for
// the tests to compare with what they wrote. Usage:
//   NODE_PATH=<folder with fidonet-jam> node jam_dump.js <base path without extension>
// Output, one item a line, bytes below 0x20, '%' and from 0x7F on as %XX:
//   base <active messages> <base message number> <index entries>
//   message <number> <attribute> <date written>
//   subfield <type> <data>
//   text <text>
//   end
'use strict';
const JAM = require('fidonet-jam');

function escape(buf) {
  let out = '';
  for (const b of buf) {
    if (b < 0x20 || b === 0x25 || b >= 0x7f) out += '%' + b.toString(16).toUpperCase().padStart(2, '0');
    else out += String.fromCharCode(b);
  }
  return out;
}

function fail(err) {
  process.stderr.write('jam_dump: ' + err.message + '\n');
  process.exit(1);
}

const base = JAM(process.argv[2]);
base.readAllHeaders((err, headers) => {
  if (err) fail(err);
  base.readJDT(err => {
    if (err) fail(err);
    const lines = [];
    const fixed = base.fixedHeader;
    lines.push(`base ${fixed.activemsgs} ${fixed.basemsgnum} ${base.size()}`);
    for (const h of headers) {
      lines.push(`message ${h.MessageNumber} ${h.Attribute} ${h.DateWritten}`);
      for (const sf of h.Subfields) lines.push(`subfield ${sf.type} ${escape(sf.Buffer)}`);
      lines.push('text ' + escape(base.JDT.slice(h.Offset, h.Offset + h.TxtLen)));
      lines.push('end');
    }
    process.stdout.write(lines.join('\n') + '\n');
  });
});
