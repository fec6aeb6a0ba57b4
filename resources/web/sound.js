// The audio worklet that plays the engine's sound: chunks of interleaved
// stereo frames, posted by the page (page.js) ahead of their time, played in
// order off the page's thread. It tells the page how many frames it has
// played, and the loudest sample since it last told.
"use strict";

class TolvarineSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];
    this.offset = 0;
    this.played = 0;
    this.peak = 0;
    this.blocks = 0;
    this.port.onmessage = event => this.queue.push(event.data);
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    for (let i = 0; i < left.length; i++) {
      if (!this.queue.length) {
        left[i] = right[i] = 0;
        continue;
      }
      const chunk = this.queue[0];
      left[i] = chunk[this.offset];
      right[i] = chunk[this.offset + 1];
      this.peak = Math.max(this.peak, Math.abs(left[i]), Math.abs(right[i]));
      this.offset += 2;
      this.played++;
      if (this.offset >= chunk.length) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    // About every 23 ms.
    if (++this.blocks % 8 === 0) {
      this.port.postMessage({ played: this.played, peak: this.peak });
      this.peak = 0;
    }
    return true;
  }
}

registerProcessor("tolvarine-sound", TolvarineSound);
