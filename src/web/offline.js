// Play offline after the first visit: where the page came from a host (http or https), a service
// worker (service-worker.js) keeps this version's files for when the network is gone. A page
// opened from disk has everything inside it already and gets no worker.
(function () {
  'use strict';

  if (!('serviceWorker' in navigator) || !/^https?:$/.test(window.location.protocol)) return;
  // Once the game shows (kelvorn.js says when), so that the worker's start and its downloads never
  // hold up the first frame.
  window.addEventListener('kelvorn-shown', () => {
    navigator.serviceWorker.register('service-worker.js').catch((error) => {
      console.warn(`Kelvorn will not play offline: ${error.message}`);
    });
  }, { once: true });
})();
