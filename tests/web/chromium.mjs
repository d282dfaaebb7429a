// chromium.mjs - Debian's Chromium started headless for the page's tests and
// pictures, as a user's would run it, less what this closed machine lacks.

// Without the background-networking flags Chromium keeps trying hosts that
// are out of reach. As root it will not start sandboxed; a user's runs are.
// chromium: playwright-core's, which each caller imports as it needs.
export function launchChromium(chromium) {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
}
