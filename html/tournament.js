// Draws the report written by `korvanta tournament --html`: the table, the ratings with
// their intervals and the matrix of the pairings' scores.
"use strict";
(function () {
  const data = JSON.parse(document.getElementById("korvanta-data").textContent);
  const programs = data.programs;
  const order = programs.map((p) => p.name);

  function cell(tag, content, cls) {
    const e = document.createElement(tag);
    e.textContent = content;
    if (cls) e.className = cls;
    return e;
  }
  function row(tag, values) {
    const tr = document.createElement("tr");
    for (const v of values) tr.append(cell(tag, v));
    return tr;
  }

  document.getElementById("title").textContent = data.title;
  const duels = data.pairs.reduce((n, p) => n + p.wins1 + p.wins2 + p.draws + p.aborted, 0);
  document.getElementById("summary").textContent =
      programs.length + " programs, " + data.pairs.length + " pairings, " + duels + " duels.";

  // The table, as the command prints it.
  const table = document.getElementById("table");
  const head = document.createElement("thead");
  head.append(row("th", ["program", "duels", "wins", "losses", "draws", "aborted", "rating",
                         "95 % \u00B1"]));
  const body = document.createElement("tbody");
  for (const p of programs) {
    body.append(row("td", [p.name, p.duels, p.wins, p.losses, p.draws, p.aborted,
                           Math.round(p.rating), Math.round(p.margin)]));
  }
  table.append(head, body);

  // Ratings: a point each with its interval, the best on top.
  const canvas = document.getElementById("ratings");
  const byRating = programs.slice().sort((a, b) => b.rating - a.rating);
  const lineHeight = 28, left = 110, right = 30, top = 18;
  canvas.height = top + lineHeight * byRating.length + 30;
  const g = canvas.getContext("2d");
  let lo = Infinity, hi = -Infinity;
  for (const p of byRating) {
    lo = Math.min(lo, p.rating - p.margin);
    hi = Math.max(hi, p.rating + p.margin);
  }
  if (!isFinite(lo)) { lo = 1400; hi = 1600; }
  if (hi - lo < 50) { lo -= 25; hi += 25; }
  const pad = (hi - lo) * 0.05;
  lo -= pad;
  hi += pad;
  const xOf = (v) => left + (v - lo) / (hi - lo) * (canvas.width - left - right);
  g.font = "13px system-ui, sans-serif";
  g.textBaseline = "middle";
  // The scale: a line every round step, and the mean.
  const stepSize = [10, 25, 50, 100, 200, 500, 1000].find((s) => (hi - lo) / s <= 8) || 2000;
  g.strokeStyle = "#33373f";
  g.fillStyle = "#9a978f";
  g.textAlign = "center";
  const bottom = top + lineHeight * byRating.length;
  for (let v = Math.ceil(lo / stepSize) * stepSize; v <= hi; v += stepSize) {
    g.beginPath();
    g.moveTo(xOf(v), top - 8);
    g.lineTo(xOf(v), bottom);
    g.stroke();
    g.fillText(String(v), xOf(v), bottom + 14);
  }
  byRating.forEach((p, i) => {
    const y = top + lineHeight * i + lineHeight / 2;
    g.textAlign = "right";
    g.fillStyle = "#e8e6e1";
    g.fillText(p.name, left - 12, y);
    g.strokeStyle = "#56ccf2";
    g.lineWidth = 2;
    g.beginPath();
    g.moveTo(xOf(p.rating - p.margin), y);
    g.lineTo(xOf(p.rating + p.margin), y);
    for (const end of [p.rating - p.margin, p.rating + p.margin]) {
      g.moveTo(xOf(end), y - 6);
      g.lineTo(xOf(end), y + 6);
    }
    g.stroke();
    g.lineWidth = 1;
    g.fillStyle = "#f2c94c";
    g.beginPath();
    g.arc(xOf(p.rating), y, 5, 0, 2 * Math.PI);
    g.fill();
  });

  // The matrix: the row's score against the column over both of their pairings.
  const score = {};
  const key = (a, b) => a + "\u0000" + b;
  for (const p of data.pairs) {
    const shared = 0.5 * (p.draws + p.aborted);
    const n = p.wins1 + p.wins2 + p.draws + p.aborted;
    for (const [me, other, won, lost] of [[p.tank1, p.tank2, p.wins1, p.wins2],
                                          [p.tank2, p.tank1, p.wins2, p.wins1]]) {
      const s = score[key(me, other)] || (score[key(me, other)] = { points: 0, duels: 0, won: 0,
                                                                    lost: 0, even: 0 });
      s.points += won + shared;
      s.duels += n;
      s.won += won;
      s.lost += lost;
      s.even += p.draws + p.aborted;
    }
  }
  // Red for 0, grey for an even score, green for all won.
  function shade(fraction) {
    const red = [235, 87, 87], mid = [170, 170, 165], green = [111, 207, 151];
    const [a, b, t] = fraction < 0.5 ? [red, mid, fraction * 2] : [mid, green, fraction * 2 - 1];
    return "rgb(" + a.map((v, i) => Math.round(v + (b[i] - v) * t)).join(",") + ")";
  }
  const matrix = document.getElementById("matrix");
  const mh = document.createElement("thead");
  mh.append(row("th", ["", ...order]));
  const mb = document.createElement("tbody");
  for (const me of order) {
    const tr = document.createElement("tr");
    tr.append(cell("th", me));
    for (const other of order) {
      const s = score[key(me, other)];
      if (me === other || !s) {
        tr.append(cell("td", me === other ? "\u2014" : "", "self"));
        continue;
      }
      const fraction = s.duels ? s.points / s.duels : 0.5;
      const td = cell("td", s.points + " / " + s.duels);
      td.append(cell("small", s.won + "\u2013" + s.even + "\u2013" + s.lost));
      td.style.background = shade(fraction);
      td.title = me + " against " + other + ": " + s.won + " won, " + s.even +
                 " drawn or broken off, " + s.lost + " lost";
      td.dataset.fraction = fraction.toFixed(3);
      tr.append(td);
    }
    mb.append(tr);
  }
  matrix.append(mh, mb);
})();
