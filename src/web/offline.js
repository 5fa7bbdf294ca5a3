// Play offline after the first visit: where the page came from a host (http or https), a service
// worker (service-worker.js) keeps this version's files for when the network is gone. A page
// opened from disk has everything inside it already and gets no worker.
(function () {
  'use strict';

  if (!('serviceWorker' in navigator) || !/^https?:$/.test(window.location.protocol)) return;
  // Once the page has loaded, so the worker's downloads never hold up the game's start.
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('service-worker.js').catch((error) => {
      console.warn(`Kelvorn will not play offline: ${error.message}`);
    });
  });
})();
