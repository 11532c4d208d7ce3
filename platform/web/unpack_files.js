// Rebuilds the files pack_files.py packed, byte for byte: unpackFiles(bytes) gives a list of
// { name, data } (data a Uint8Array), or throws on a pack that is cut short or damaged.
// The format is described in pack_files.py. Loaded by the page and, for the tests, by node.
var unpackFiles = (function () {
  'use strict';
  var MAGIC = 'SFFILES1';
  var BLOCK = 1024;
  // The fixed predictors of orders 0 to 4: the weights of the four samples before.
  var PREDICTORS = [[0, 0, 0, 0], [1, 0, 0, 0], [2, -1, 0, 0], [3, -3, 1, 0], [4, -6, 4, -1]];

  // Decodes one channel of `frames` samples from the Rice-coded blocks in `bits` into
  // out[first], out[first + step], ..., each sample added to what is there already (right
  // minus left is coded on top of left).
  function decodeChannel(bits, frames, out, first, step) {
    var size = bits.length;
    var next = 0; // the next byte to take into acc
    var acc = 0; // the coming bits, the first one in the top bit; zeros below them
    var held = 0; // how many bits acc holds
    var h1 = 0, h2 = 0, h3 = 0, h4 = 0;
    var at = first;
    for (var start = 0; start < frames; start += BLOCK) {
      while (held <= 24) {
        acc |= (next < size ? bits[next] : 0) << (24 - held);
        next++;
        held += 8;
      }
      var order = acc >>> 29;
      var k = (acc >>> 24) & 31;
      acc <<= 8;
      held -= 8;
      if (order > 4 || k > 24) throw new Error('the packed files are damaged');
      var c = PREDICTORS[order];
      var c1 = c[0], c2 = c[1], c3 = c[2], c4 = c[3];
      var count = Math.min(BLOCK, frames - start);
      for (var n = 0; n < count; n++) {
        // u >> k as zero bits ended by a one bit.
        var zeros = 0;
        for (;;) {
          while (held <= 24) {
            acc |= (next < size ? bits[next] : 0) << (24 - held);
            next++;
            held += 8;
          }
          if (acc !== 0) break;
          zeros += held;
          held = 0;
          if (next > size) throw new Error('the packed files are cut short');
        }
        var lead = Math.clz32(acc);
        zeros += lead;
        acc = lead === 31 ? 0 : acc << (lead + 1);
        held -= lead + 1;
        // Then the low k bits of u.
        if (zeros >= 1 << (30 - k)) throw new Error('the packed files are damaged');
        var u = zeros;
        if (k) {
          while (held <= 24) {
            acc |= (next < size ? bits[next] : 0) << (24 - held);
            next++;
            held += 8;
          }
          u = (zeros << k) | (acc >>> (32 - k));
          acc <<= k;
          held -= k;
        }
        var r = (u >>> 1) ^ -(u & 1);
        var x = (r + c1 * h1 + c2 * h2 + c3 * h3 + c4 * h4) | 0;
        h4 = h3; h3 = h2; h2 = h1; h1 = x;
        out[at] += x;
        at += step;
      }
    }
    if ((next - Math.floor(held / 8)) > size) throw new Error('the packed files are cut short');
  }

  return function unpackFiles(buffer) {
    var bytes = buffer instanceof Uint8Array ? buffer : new Uint8Array(buffer);
    var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    var pos = 0;
    function need(count) {
      if (pos + count > bytes.length) throw new Error('the packed files are cut short');
    }
    function u8() { need(1); return bytes[pos++]; }
    function u16() { need(2); var v = view.getUint16(pos, true); pos += 2; return v; }
    function u32() { need(4); var v = view.getUint32(pos, true); pos += 4; return v; }
    function take(count) {
      need(count);
      var part = bytes.subarray(pos, pos + count);
      pos += count;
      return part;
    }

    var magic = '';
    for (var m = 0; m < MAGIC.length; m++) magic += String.fromCharCode(u8());
    if (magic !== MAGIC) throw new Error('not a file of packed files');
    var files = [];
    for (var count = u32(); count > 0; count--) {
      var name = new TextDecoder().decode(take(u16()));
      var kind = u8();
      var length = u32();
      if (kind === 0) {
        files.push({ name: name, data: take(length).slice() });
        continue;
      }
      if (kind !== 1) throw new Error('the packed files are damaged');
      var channels = u8();
      var equal = u8();
      var frames = u32();
      var head = take(u32());
      var tail = take(u32());
      var size = head.length + 2 * channels * frames + tail.length;
      if ((channels !== 1 && channels !== 2) || size !== length)
        throw new Error('the packed files are damaged');
      var samples = new Int32Array(frames * channels);
      if (channels === 1) {
        decodeChannel(take(u32()), frames, samples, 0, 1);
      } else {
        decodeChannel(take(u32()), frames, samples, 0, 2);
        if (equal) {
          for (var f = 0; f < frames; f++) samples[2 * f + 1] = samples[2 * f];
        } else {
          for (var g = 0; g < frames; g++) samples[2 * g + 1] = samples[2 * g];
          decodeChannel(take(u32()), frames, samples, 1, 2);
        }
      }
      var data = new Uint8Array(length);
      data.set(head, 0);
      for (var s = 0, p = head.length; s < samples.length; s++, p += 2) {
        var v = samples[s];
        if (v < -32768 || v > 32767) throw new Error('the packed files are damaged');
        data[p] = v & 255;
        data[p + 1] = (v >> 8) & 255;
      }
      data.set(tail, head.length + 2 * samples.length);
      files.push({ name: name, data: data });
    }
    return files;
  };
})();
if (typeof module === 'object' && module.exports) module.exports = unpackFiles;
