// The last finished match's replay is kept in local storage beside the saved match, so a reload does not lose it: a
// replay an earlier visit kept (recorded by the native session check, whose simulation is the page's) is offered
// on the menu after a reload, plays when tapped, and the viewer's bar of buttons pauses it, runs it four times as
// fast and leaves it by touch.
//
// checkKeptReplay(t) takes the browser test's page and helpers: { page, replayFile, state, element, tapElement,
// waitFor, frames, check, shot, reloadPage } and returns a small report.
import fs from 'node:fs';

export async function checkKeptReplay(t) {
  const { page, replayFile, tapElement, waitFor, frames, check, shot, reloadPage } = t;
  const report = {};
  const bytes = fs.readFileSync(replayFile);
  report.replayBytes = bytes.length;
  await page.evaluate((text) => localStorage.setItem('dodgeball.last-replay', text), bytes.toString('base64'));
  await reloadPage();
  let s = await waitFor('the kept replay is offered after a reload', (st) => st.session === 'MainMenu' &&
                        st.replay && st.replay.offered);
  if (!s || !(await tapElement('Menu watch replay'))) return report;
  s = await waitFor('the kept replay plays', (st) => st.replay.playing && st.session === 'Match' &&
                    st.simulationTime > 0, { gameSeconds: 2 });
  if (!s) return report;
  report.picture = await shot('07-replay.png');

  if (await tapElement('Replay speed')) await waitFor('the bar runs the replay four times as fast', (st) => st.replay.speed === 4);
  if (await tapElement('Replay pause')) {
    s = await waitFor('the bar pauses the replay', (st) => st.replay.paused);
    if (s) {
      const a = await frames(2), b = await frames(10);
      check('a paused replay stands still while frames go on', a.simulationTime === b.simulationTime,
            `game time ${a.simulationTime} -> ${b.simulationTime}`);
    }
  }
  if (await tapElement('Replay leave')) {
    await waitFor('the bar leaves the replay for the menu', (st) => !st.replay.playing && st.session === 'MainMenu');
  }
  return report;
}
