// The Node.js peer of one seven cycles calculation: both fields parsed, seven dates made in the
// user's zone and written with Intl.DateTimeFormat in the full date style, the page spliced from
// eight fixed segments of the same lengths as the application's. Prints the median time of one
// calculation in nanoseconds.
const offsets = [0, 53, 105, 157, 209, 261, 313];
const segments = [1540, 757, 491, 698, 709, 707, 512, 931].map((length, index) => String.fromCharCode(97 + index).repeat(length));
const formatter = new Intl.DateTimeFormat(undefined, { dateStyle: 'full' });
const largest = 9223372036854775807n;

function parseField(text) {
  if (!/^[+-]?[0-9]+$/.test(text)) {
    return undefined;
  }
  const value = BigInt(text);
  return value > largest || value < -largest - 1n ? undefined : Number(value);
}

function calculate(monthText, dayText) {
  const month = parseField(monthText);
  const day = parseField(dayText);
  const parts = [segments[0]];
  for (let cycle = 0; cycle < offsets.length; ++cycle) {
    parts.push(formatter.format(new Date(2016, month === undefined ? 0 : month - 1, day + offsets[cycle])), segments[cycle + 1]);
  }
  return parts.join('');
}

const monthTexts = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11', '12'];
const dayTexts = Array.from({ length: 28 }, (_, index) => String(index + 1));
let iteration = 0;
let sink = 0;
function batch(count) {
  const start = process.hrtime.bigint();
  for (let index = 0; index < count; ++index, ++iteration) {
    sink += calculate(monthTexts[iteration % 12], dayTexts[iteration % 28]).length;
  }
  return Number(process.hrtime.bigint() - start) / count;
}

batch(20000); // warm up the JIT
const samples = Array.from({ length: 20 }, () => batch(5000)).sort((a, b) => a - b);
if (sink === 0) {
  throw new Error('no page was built');
}
console.log(((samples[9] + samples[10]) / 2).toFixed(0));
