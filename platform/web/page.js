// The page around the browser game: loading with a progress bar, the picture scaled to the
// window, the line about sound, the notices (no WebGL 2, the game's messages, the end of a
// run), full screen, the colour input, and the hidden tab.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var status = document.getElementById('status');
  var notice = document.getElementById('notice');
  var soundLine = document.getElementById('sound');
  var colourInput = document.getElementById('colour');

  function showNotice(title, text) {
    notice.textContent = '';
    var heading = document.createElement('h1');
    heading.textContent = title;
    notice.appendChild(heading);
    notice.appendChild(document.createTextNode(text));
    notice.hidden = false;
  }

  // The picture at the largest size that fits the window, its aspect kept.
  function fit() {
    var scale = Math.min(window.innerWidth / canvas.width, window.innerHeight / canvas.height);
    canvas.style.setProperty('width', Math.floor(canvas.width * scale) + 'px', 'important');
    canvas.style.setProperty('height', Math.floor(canvas.height * scale) + 'px', 'important');
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  var probe = document.createElement('canvas');
  if (!probe.getContext('webgl2')) {
    loading.hidden = true;
    canvas.hidden = true;
    showNotice('Skyfloater cannot run here',
               'This browser offers no WebGL 2, which the game draws with. ' +
               'Turn on hardware acceleration or WebGL in its settings, or try another browser.');
    return;
  }

  // Sound starts with the first key or click (emscripten resumes SDL's audio then).
  function audioRunning() {
    var sdl = Module['SDL2'];
    return !!(sdl && sdl.audioContext && sdl.audioContext.state === 'running');
  }
  var soundTimer = setInterval(function () {
    if (audioRunning()) {
      soundLine.hidden = true;
      clearInterval(soundTimer);
    }
  }, 100);

  // Colour picking: the first call opens the input, the chosen colour comes back through a
  // second press of C (platform/web_colour_picker.cpp).
  var chosenColour = -1;
  function pressKey(code, keyCode) {
    var init = { code: code, key: code.slice(-1).toLowerCase(), keyCode: keyCode, which: keyCode,
                 bubbles: true, cancelable: true };
    window.dispatchEvent(new KeyboardEvent('keydown', init));
    setTimeout(function () { window.dispatchEvent(new KeyboardEvent('keyup', init)); }, 50);
  }
  colourInput.addEventListener('change', function () {
    chosenColour = parseInt(colourInput.value.slice(1), 16);
    pressKey('KeyC', 67);
    canvas.focus();
  });

  // The end of a run (Escape): a still screen that starts the game again on a key or click,
  // once the browser has kept the saved files.
  var ended = false;
  var filesPending = false;
  var restartWanted = false;
  function restart() {
    if (filesPending) {
      restartWanted = true;
      return;
    }
    window.location.reload();
  }
  function onEndedInput(event) {
    if (!ended) return;
    event.preventDefault();
    restart();
  }

  var page = {
    firstFrame: function () {
      loading.hidden = true;
      if (!audioRunning()) soundLine.hidden = false;
    },
    message: function (title, text) {
      showNotice(title, text);
    },
    filesKept: function () {
      filesPending = false;
      if (restartWanted) window.location.reload();
    },
    ending: function () {
      filesPending = true;
      setTimeout(function () {
        ended = true;
        soundLine.hidden = true;
        if (notice.hidden) showNotice('Skyfloater', 'The game has ended.\nPress a key or click to play again.');
        window.addEventListener('keydown', onEndedInput, true);
        window.addEventListener('mousedown', onEndedInput, true);
      }, 0);
    },
    saving: function () {
      filesPending = true;
    },
    failed: function (what) {
      showNotice('Skyfloater stopped', 'The game stopped because of an error: ' + what);
    },
    toggleFullScreen: function () {
      var request = document.fullscreenElement
        ? document.exitFullscreen()
        : document.getElementById('stage').requestFullscreen();
      if (request && request.catch) request.catch(function () {});
    },
    pickColour: function (rgb) {
      if (chosenColour >= 0) {
        var colour = chosenColour;
        chosenColour = -1;
        return colour;
      }
      colourInput.value = '#' + ('000000' + rgb.toString(16)).slice(-6);
      colourInput.click();
      return -1;
    },
  };

  // A hidden tab gets no frames: one pass right away lets the game see it and hold the run,
  // its clock and its sounds, as a hidden window does.
  document.addEventListener('visibilitychange', function () {
    if (document.hidden && Module['_sf_host_pass_now'])
      setTimeout(function () { Module['_sf_host_pass_now'](); }, 0);
  });

  window.Module = {
    page: page,
    canvas: canvas,
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) fill.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
      status.textContent = text ? text.replace(/\s*\(.*\)$/, '') : 'Starting';
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
  };
  var script = document.createElement('script');
  script.src = 'skyfloater.js';
  script.async = true;
  document.body.appendChild(script);
})();
