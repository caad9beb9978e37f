// A phone turned sideways in the middle of a match: the turn-upright overlay covers the game, in Arabic with one
// English line, and the match pauses; upright again, the overlay goes and the match goes on. The match's sound,
// started by a touch, keeps being fed from the mixer. It runs in the browser test's own match, so it needs no
// match of its own (whose ready countdown takes long at a software renderer's frame rate).
//
// checkSideways(t) takes the browser test's page and helpers: { page, state, waitFor, check, artifacts, Viewport }.
import path from 'node:path';

export async function checkSideways(t) {
  const { page, state, waitFor, check, artifacts, Viewport } = t;
  // The touch that started the sound: the worklet keeps asking the mixer for blocks.
  const audio = () => page.evaluate(() => ({ state: window.Module.dodgeballAudio.context.state,
                                              blocks: window.Module.dodgeballAudio.blocks | 0 }));
  const before = (await audio()).blocks;
  await waitFor('the running sound is fed from the mixer', (a) => a.state === 'running' && a.blocks > before + 20,
                {}, audio);
  const look = async () => ({ overlay: await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display),
                              ...(await state()) });
  await page.setViewportSize({ width: Viewport.height, height: Viewport.width });
  await waitFor('held sideways, the phone shows the turn-upright overlay and the match pauses',
                (l) => l.overlay !== 'none' && l.sideways && l.paused, {}, look);
  await page.screenshot({ path: path.join(artifacts, '10-sideways.png') });
  const turnText = await page.evaluate(() => document.getElementById('turn').innerText);
  check('the overlay speaks Arabic with one English line', /[\u0600-\u06FF]/.test(turnText) &&
        turnText.split('\n').filter((l) => /[A-Za-z]/.test(l)).length === 1, turnText);
  await page.setViewportSize(Viewport);
  await waitFor('upright again, the overlay goes and the match resumes',
                (l) => l.overlay === 'none' && !l.sideways && !l.paused, {}, look);
}
