'use strict';
// Drives one simulated camera with a third-party ONVIF client (the npm
// packages "onvif" and "node-onvif"): connection with its profiles, stream
// and snapshot URIs, every PTZ operation, events, a reboot and a wrong
// password. Prints one line per step; any failure or warning ends it with
// a non-zero status.
// Usage: node drive.js onvif|node-onvif [h265]  (camera in CAM_ADDRESS, CAM_PORT,
// CAM_USER, CAM_PASS; a second account for the wrong password in CAM_OTHER_USER).
// With h265 the camera's main streams are H.265: only its media are driven,
// "onvif" through Media2, "node-onvif" through Media1 (which has no H.265).

const { promisify } = require('util');
const http = require('http');

const client = process.argv[2];
const h265 = process.argv[3] === 'h265';
const address = process.env.CAM_ADDRESS;
const port = Number(process.env.CAM_PORT);
const user = process.env.CAM_USER;
const pass = process.env.CAM_PASS;
const otherUser = process.env.CAM_OTHER_USER;

function fail(message) {
  console.log('FAIL ' + message);
  process.exit(1);
}
process.on('warning', (w) => fail('node warning: ' + w.name + ': ' + w.message));
process.on('unhandledRejection', (e) => fail('unhandled: ' + (e && e.stack || e)));
const deadline = setTimeout(() => fail('timed out'), 90000);

function step(name, detail) {
  console.log('OK ' + name + (detail === undefined ? '' : ' ' + JSON.stringify(detail)));
}

function check(condition, what) {
  if (!condition) fail(what);
}

const delay = (ms) => new Promise((r) => setTimeout(r, ms));

function answers() {
  return new Promise((resolve) => {
    const req = http.request({ host: address, port, path: '/onvif/device_service', method: 'POST' }, (res) => {
      res.resume();
      resolve(true);
    });
    req.on('error', () => resolve(false));
    req.end('<x/>');
  });
}

// Waits until the camera went down for its reboot and answers again.
async function waitRebooted(ms) {
  const until = Date.now() + ms;
  while ((await answers()) && Date.now() < until) await delay(20);
  check(Date.now() < until, 'camera did not go down for the reboot');
  while (!(await answers()) && Date.now() < until) await delay(50);
  check(Date.now() < until, 'camera not back after reboot');
}

async function withOnvif() {
  const { Cam } = require('onvif');
  const connect = (u, p) =>
    new Promise((resolve, reject) => {
      const cam = new Cam({ hostname: address, port, username: u, password: p, autoconnect: false, timeout: 10000 });
      cam.on('warning', (w) => fail('client warning: ' + w));
      cam.connect((err) => (err ? reject(err) : resolve(cam)));
    });
  const cam = await connect(user, pass);
  const call = (fn, ...args) => promisify(cam[fn].bind(cam))(...args);
  check(cam.profiles && cam.profiles.length >= 2, 'profiles');
  // The camera lists Media2: the client speaks it for media from here on.
  check(cam.media2Support && cam.uri.media2, 'media2 not used');
  step('connect', cam.profiles.map((p) => p.$.token));
  if (h265) return onvifH265(cam, call);
  const token = cam.profiles[0].$.token;
  const info = await call('getDeviceInformation');
  step('device information', info.model);
  for (const op of ['getScopes', 'getHostname', 'getNTP', 'getDNS', 'getUsers', 'getServiceCapabilities']) {
    if (typeof cam[op] === 'function') step(op, Object.keys((await call(op)) || {}).length);
  }
  await call('getVideoSources');
  step('video sources');
  const tcp = await call('getStreamUri', { protocol: 'RTSP', profileToken: token });
  check(/^rtsp:\/\//.test(tcp.uri), 'stream uri ' + tcp.uri);
  const udp = await call('getStreamUri', { protocol: 'UDP', profileToken: token });
  check(/^rtsp:\/\//.test(udp.uri), 'udp stream uri ' + udp.uri);
  const viaHttp = await call('getStreamUri', { protocol: 'HTTP', profileToken: token });
  check(/^http:\/\//.test(viaHttp.uri), 'http stream uri ' + viaHttp.uri);
  step('stream uri', tcp.uri);
  const snap = await call('getSnapshotUri', { profileToken: token });
  check(/^http:\/\//.test(snap.uri), 'snapshot uri');
  step('snapshot uri', snap.uri);
  const nodes = await call('getNodes');
  check(Object.keys(nodes).length >= 1, 'ptz nodes');
  const configs = await call('getConfigurations');
  check(Object.keys(configs).length >= 1, 'ptz configurations');
  await call('absoluteMove', { profileToken: token, x: 0.5, y: -0.25, zoom: 0.5 });
  let status = await call('getStatus', { profileToken: token });
  check(Math.abs(status.position.x - 0.5) < 1e-6 && Math.abs(status.position.y + 0.25) < 1e-6, 'absolute move');
  await call('relativeMove', { profileToken: token, x: 0.25, y: 0.25, zoom: 0.25 });
  status = await call('getStatus', { profileToken: token });
  check(Math.abs(status.position.x - 0.75) < 1e-6 && Math.abs(status.position.zoom - 0.75) < 1e-6, 'relative move');
  await call('continuousMove', { profileToken: token, x: 0.1, y: 0, zoom: 0 });
  await call('stop', { profileToken: token, panTilt: true, zoom: true });
  const made = await call('setPreset', { profileToken: token, presetName: 'door' });
  const preset = { presetToken: made[0].setPresetResponse[0].presetToken[0] };
  const presets = await call('getPresets', { profileToken: token });
  check(Object.keys(presets).includes('door'), 'preset listed');
  await call('gotoHomePosition', { profileToken: token });
  status = await call('getStatus', { profileToken: token });
  check(status.position.x === 0 && status.position.y === 0, 'home position');
  await call('gotoPreset', { profileToken: token, preset: preset.presetToken });
  status = await call('getStatus', { profileToken: token });
  check(Math.abs(status.position.x - 0.75) < 0.05, 'goto preset');
  await call('removePreset', { profileToken: token, presetToken: preset.presetToken });
  step('ptz');
  await call('getImagingSettings', { token: 'VideoSource_0' });
  step('imaging');
  await call('getEventProperties');
  await call('createPullPointSubscription');
  const seen = { motion: false, input: false, changed: false };
  const initialized = [];
  const until = Date.now() + 20000;
  while (Date.now() < until && !(seen.motion && seen.input)) {
    const res = await call('pullMessages', { timeout: 'PT2S', messageLimit: 10 });
    let messages = res.notificationMessage || [];
    if (!Array.isArray(messages)) messages = [messages];
    for (const m of messages) {
      const topic = (m.topic && m.topic._) || '';
      const msg = m.message.message;
      const operation = msg.$.PropertyOperation;
      let data = msg.data.simpleItem;
      data = Array.isArray(data) ? data[0] : data;
      let source = msg.source.simpleItem;
      source = Array.isArray(source) ? source[0] : source;
      // The camera first tells every source's state, before any change.
      if (operation === 'Initialized') {
        check(!seen.changed, 'initial state after a change');
        initialized.push(source.$.Value);
      }
      if (operation === 'Changed') seen.changed = true;
      if (operation === 'Changed' && data.$.Value === true) {
        if (topic.endsWith('VideoSource/MotionAlarm')) seen.motion = true;
        if (topic.endsWith('Device/Trigger/DigitalInput')) seen.input = true;
      }
    }
  }
  check(seen.motion && seen.input, 'events ' + JSON.stringify(seen));
  check(
    initialized.sort().join() === 'DigitalInput_0,DigitalInput_1,VideoSource_0',
    'initial states ' + initialized.join()
  );
  await call('unsubscribe');
  step('events', seen);
  const msg = await call('systemReboot');
  step('reboot', msg);
  await waitRebooted(20000);
  // The client reports a refused login as an error or, when only the
  // media calls are refused, as its warning: either is the refusal.
  const refusal = await new Promise((resolve) => {
    const cam = new Cam({ hostname: address, port, username: otherUser, password: pass + '-wrong', autoconnect: false });
    let warned = '';
    cam.on('warning', (w) => (warned = String(w)));
    cam.connect((err) => resolve(err ? String(err.message || err) : warned));
  });
  check(/not authorized/i.test(refusal), 'wrong password accepted: ' + refusal);
  step('wrong password refused');
}

// The H.265 camera through Media2: each profile's encoding as Media2 names
// it, the configurations and their options, the stream and snapshot URIs.
async function onvifH265(cam, call) {
  const encodings = cam.profiles.map((p) => p.videoEncoderConfiguration && p.videoEncoderConfiguration.encoding);
  check(encodings.join() === 'H265,H264', 'profile encodings ' + encodings.join());
  const main = cam.profiles[0];
  check(main.videoEncoderConfiguration.resolution.width === 1280, 'main width');
  check(main.videoEncoderConfiguration.rateControl.frameRateLimit === 25, 'main frame rate');
  check(cam.activeSource.encoding === 'H265', 'active source encoding ' + cam.activeSource.encoding);
  step('profiles', encodings);
  const configurations = await call('getVideoEncoderConfigurations');
  check(configurations.some((c) => c.encoding === 'H265'), 'encoder configurations');
  const options = await call('getVideoEncoderConfigurationOptions', { profileToken: main.$.token });
  check(options.encoding === 'H265', 'encoder options ' + JSON.stringify(options));
  step('encoder configurations', configurations.map((c) => c.encoding));
  const tcp = await call('getStreamUri', { protocol: 'RTSP', profileToken: main.$.token });
  check(/^rtsp:\/\/.*profile0_0$/.test(tcp.uri), 'stream uri ' + tcp.uri);
  const udp = await call('getStreamUri', { protocol: 'UDP', profileToken: main.$.token });
  check(/^rtsp:\/\//.test(udp.uri), 'udp stream uri ' + udp.uri);
  const viaHttp = await call('getStreamUri', { protocol: 'HTTP', profileToken: main.$.token });
  check(/^http:\/\//.test(viaHttp.uri), 'http stream uri ' + viaHttp.uri);
  step('stream uri', tcp.uri);
  const snap = await call('getSnapshotUri', { profileToken: main.$.token });
  check(/^http:\/\/.*\.jpg$/.test(snap.uri), 'snapshot uri ' + snap.uri);
  step('snapshot uri', snap.uri);
}

// The H.265 camera through Media1: the main profile is there with its
// source and its stream, without an encoder Media1 cannot name.
async function nodeOnvifH265(device) {
  const profiles = device.getProfileList();
  const main = profiles[0];
  check(main.video.source && main.video.encoder === null, 'main profile encoder ' + JSON.stringify(main.video));
  check(profiles[1].video.encoder && profiles[1].video.encoder.encoding === 'H264', 'sub profile encoder');
  check(/^rtsp:\/\/.*profile0_0$/.test(main.stream.rtsp) && /^http:\/\//.test(main.stream.http), 'stream uris');
  step('stream uri', main.stream.rtsp);
  const snap = await device.fetchSnapshot();
  check(snap.headers['content-type'] === 'image/jpeg' && snap.body[0] === 0xff && snap.body[1] === 0xd8, 'jpeg');
  step('snapshot', snap.body.length);
}

async function withNodeOnvif() {
  const onvif = require('node-onvif');
  const device = new onvif.OnvifDevice({ xaddr: `http://${address}:${port}/onvif/device_service`, user, pass });
  await device.init();
  const profiles = device.getProfileList();
  check(profiles.length >= 2, 'profiles');
  step('connect', profiles.map((p) => p.token));
  if (h265) return nodeOnvifH265(device);
  const profile = device.getCurrentProfile();
  check(/^rtsp:\/\//.test(profile.stream.rtsp), 'stream uri');
  check(/^http:\/\//.test(profile.snapshot), 'snapshot uri');
  step('stream uri', profile.stream.rtsp);
  const snap = await device.fetchSnapshot();
  check(snap.headers['content-type'] === 'image/jpeg' && snap.body[0] === 0xff && snap.body[1] === 0xd8, 'jpeg');
  step('snapshot', snap.body.length);
  const ptz = device.services.ptz;
  const token = profile.token;
  await ptz.getNodes();
  await ptz.getConfigurations();
  await ptz.absoluteMove({ ProfileToken: token, Position: { x: 0.5, y: 0.5, z: 0.5 } });
  let st = (await ptz.getStatus({ ProfileToken: token })).data.GetStatusResponse.PTZStatus.Position;
  check(Number(st.PanTilt.$.x) === 0.5 && Number(st.Zoom.$.x) === 0.5, 'absolute move');
  await ptz.relativeMove({ ProfileToken: token, Translation: { x: -0.25, y: 0, z: 0 } });
  st = (await ptz.getStatus({ ProfileToken: token })).data.GetStatusResponse.PTZStatus.Position;
  check(Number(st.PanTilt.$.x) === 0.25, 'relative move');
  await device.ptzMove({ speed: { x: 0.2, y: 0, z: 0 }, timeout: 1 });
  await device.ptzStop();
  const made = await ptz.setPreset({ ProfileToken: token, PresetName: 'gate' });
  const presetToken = made.data.SetPresetResponse.PresetToken;
  await ptz.getPresets({ ProfileToken: token });
  await ptz.gotoHomePosition({ ProfileToken: token });
  await ptz.gotoPreset({ ProfileToken: token, PresetToken: presetToken });
  await ptz.removePreset({ ProfileToken: token, PresetToken: presetToken });
  step('ptz');
  await device.services.events.getEventProperties();
  step('events');
  const dev = device.services.device;
  for (const op of ['getScopes', 'getHostname', 'getNTP', 'getDNS', 'getUsers', 'getWsdlUrl', 'getServiceCapabilities']) {
    await dev[op]();
  }
  const services = (await dev.getServices({ IncludeCapability: true })).data.GetServicesResponse.Service;
  check(services.every((s) => s.Version && s.Capabilities), 'services with versions and capabilities');
  step('device service');
  await dev.reboot();
  step('reboot');
  await waitRebooted(20000);
  const wrong = new onvif.OnvifDevice({ xaddr: `http://${address}:${port}/onvif/device_service`, user: otherUser, pass: pass + '-wrong' });
  try {
    await wrong.init();
    fail('wrong password accepted');
  } catch (e) {
    step('wrong password refused', String(e.message || e).slice(0, 60));
  }
}

(client === 'onvif' ? withOnvif() : withNodeOnvif())
  .then(() => {
    clearTimeout(deadline);
    console.log('DONE');
  })
  .catch((e) => fail(client + ': ' + (e && e.stack ? e.stack : e)));
