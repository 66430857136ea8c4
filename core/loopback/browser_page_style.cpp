/*
 * Holds the style sheet, as one raw string constant, that the sign-in result page embeds in its
 * head.
 */
#include "core/loopback/browser_page_style.h"

namespace orvel {

// Colours live in custom properties on :root, which the dark media query overrides, so the rules
// refer only to var(). Each tick's dash array equals its starting offset, which hides the stroke
// until draw animates the offset to 0. The lengths cover their paths: the ok tick measures about
// 57 units against 64, and the bad stroke 27 against 28. The disc grows first, the tick starts at
// 0.28 s and the dot at 0.6 s. Under reduced motion the animations stop, so the offset and the
// opacity are set to their final values directly.
const std::string_view browserPageStyle = R"css(:root {
  --bg: #F3F5FA;
  --card: #FFFFFF;
  --text: #151A26;
  --muted: #5C6475;
  --line: #E3E7EF;
  --accent: #2C5CFF;
  --ok: #17A05D;
  --bad: #E5484D;
  --shadow: 0 1px 2px rgba(16, 24, 40, 0.06), 0 12px 32px rgba(16, 24, 40, 0.08);
  --text-face: -apple-system, BlinkMacSystemFont, "SF Pro Text", "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif;
  --display-face: -apple-system, BlinkMacSystemFont, "SF Pro Display", "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif;
}
@media (prefers-color-scheme: dark) {
  :root {
    --bg: #0E1117;
    --card: #171B24;
    --text: #ECEFF5;
    --muted: #9AA3B5;
    --line: #262C38;
    --accent: #7C9BFF;
    --ok: #2FBF71;
    --bad: #FF6369;
    --shadow: 0 1px 2px rgba(0, 0, 0, 0.40), 0 16px 40px rgba(0, 0, 0, 0.45);
  }
}
* { box-sizing: border-box; }
html, body { margin: 0; min-height: 100%; }
body {
  display: flex;
  align-items: center;
  justify-content: center;
  min-height: 100vh;
  padding: 24px;
  background: var(--bg);
  color: var(--text);
  font-family: var(--text-face);
  font-size: 15px;
  line-height: 1.55;
  -webkit-font-smoothing: antialiased;
}
main {
  width: 100%;
  max-width: 460px;
  background: var(--card);
  border: 1px solid var(--line);
  border-radius: 20px;
  box-shadow: var(--shadow);
  padding: 28px 36px 26px;
  text-align: center;
}
.brand {
  display: flex;
  align-items: center;
  justify-content: center;
  gap: 10px;
  margin-bottom: 26px;
  font-weight: 600;
  font-size: 15px;
}
.brand img { width: 28px; height: 28px; border-radius: 7px; }
.mark { display: block; width: 96px; height: 96px; margin: 0 auto 18px; }
.mark .disc {
  stroke-width: 3;
  transform-origin: 48px 48px;
  animation: grow 0.45s cubic-bezier(0.34, 1.56, 0.64, 1) both;
}
.ok .disc { fill: color-mix(in srgb, var(--ok) 14%, transparent); stroke: var(--ok); }
.bad .disc { fill: color-mix(in srgb, var(--bad) 13%, transparent); stroke: var(--bad); }
.mark .tick {
  fill: none;
  stroke-width: 6.5;
  stroke-linecap: round;
  stroke-linejoin: round;
  animation: draw 0.42s ease-out 0.28s forwards;
}
.ok .tick { stroke: var(--ok); stroke-dasharray: 64; stroke-dashoffset: 64; }
.bad .tick { stroke: var(--bad); stroke-dasharray: 28; stroke-dashoffset: 28; }
.bad .dot { fill: var(--bad); opacity: 0; animation: appear 0.2s ease-out 0.6s forwards; }
h1 {
  margin: 0 0 10px;
  font-family: var(--display-face);
  font-size: 22px;
  font-weight: 600;
  line-height: 1.35;
}
.email { color: var(--accent); white-space: nowrap; }
.hint, .reason { max-width: 340px; margin: 0 auto; }
.hint { color: var(--muted); }
.reason { color: var(--text); margin-bottom: 8px; }
footer {
  margin-top: 26px;
  padding-top: 16px;
  border-top: 1px solid var(--line);
  color: var(--muted);
  font-size: 12.5px;
}
@keyframes grow {
  from { transform: scale(0.6); opacity: 0; }
  to { transform: scale(1); opacity: 1; }
}
@keyframes draw { to { stroke-dashoffset: 0; } }
@keyframes appear { to { opacity: 1; } }
@media (prefers-reduced-motion: reduce) {
  .mark .disc, .mark .tick, .mark .dot { animation: none; }
  .mark .tick { stroke-dashoffset: 0; }
  .mark .dot { opacity: 1; }
}
)css";

}  // namespace orvel
