// A lost WebGL context in the middle of a match, as a browser short of memory or switching tabs would cause it
// (WEBGL_lose_context): the game pauses and the page says so in Arabic, nothing draws meanwhile, and once the
// browser restores the context the game draws again from its pause card and the match goes on, with no WebGL error
// on the console. Screenshots before, while and after the loss go to the artifacts folder.
//
// checkContextLoss(t) takes the browser test's page and helpers: { page, state, element, tapElement, waitFor, check,
// shot, consoleLines } and returns a small report.

const WebGlTrouble = /webgl|GL_INVALID|GL ERROR/i;

export async function checkContextLoss(t) {
  const { page, state, tapElement, waitFor, check, shot, consoleLines } = t;
  const report = {};
  let s = await state();
  if (!check('a match is on before the context is lost', s.session === 'Match' && s.graphics === true,
             JSON.stringify(s))) return report;
  const firstLine = consoleLines.length;
  report.before = await shot('06-context-before.png');

  const lost = await page.evaluate(() => {
    const gl = document.getElementById('canvas').getContext('webgl2');
    window.dodgeballLoseContext = gl && gl.getExtension('WEBGL_lose_context');
    if (!window.dodgeballLoseContext) return false;
    window.dodgeballLoseContext.loseContext();
    return true;
  });
  if (!check('the browser offers WEBGL_lose_context', lost)) return report;
  s = await waitFor('a lost context pauses the game', (st) => st.graphics === false && st.contextLosses === 1 &&
                    st.paused === true, 20000);
  const message = await page.evaluate(() => ({
    shown: !document.getElementById('message').hidden,
    title: document.getElementById('message-title').textContent,
    reload: !document.getElementById('message-reload').hidden,
  }));
  check('the page says the game is paused, in Arabic, without asking for a reload',
        message.shown && /[\u0600-\u06FF]/.test(message.title) && !message.reload, JSON.stringify(message));
  report.lost = await shot('07-context-lost.png');
  const framesLost = s ? s.frames : 0;

  await page.evaluate(() => window.dodgeballLoseContext.restoreContext());
  s = await waitFor('the restored context is rebuilt', (st) => st.graphics === true && st.contextRestores === 1 &&
                    st.frames > framesLost, 30000);
  if (!s) return report;
  check('the match waits on the pause card', s.paused === true && s.session === 'Match', JSON.stringify(s));
  const messageGone = await page.evaluate(() => document.getElementById('message').hidden);
  check('the page message gives way to the game', messageGone);
  // Two frames drawn after the rebuild, so the screenshot shows the rebuilt picture.
  const framesBack = s.frames;
  await waitFor('the game draws again', (st) => st.frames >= framesBack + 2, 20000);
  report.restored = await shot('08-context-restored.png');
  check('the rebuilt picture shows the court under the pause card', report.restored.colours > 40 &&
        report.restored.drawnShare > 0.5, JSON.stringify(report.restored));

  if (await tapElement('Resume')) {
    s = await waitFor('resume after the restore ends the pause', (st) => !st.paused, 20000);
    if (s) {
      const clock = s.simulationTime;
      await waitFor('the match goes on after the restore', (st) => st.simulationTime > clock + 0.5 &&
                    st.session === 'Match', 30000);
    }
  }
  report.after = await shot('09-context-after.png');

  const since = consoleLines.slice(firstLine);
  const faults = since.filter((l) => WebGlTrouble.test(l));
  check('no WebGL error on the console from the loss to the match going on', faults.length === 0,
        faults.slice(0, 3).join(' | '));
  return report;
}
