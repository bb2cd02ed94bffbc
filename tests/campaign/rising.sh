#!/usr/bin/env bash
# The campaign grows harder, from what the level cases recorded in RESULTS/levelNN.txt:
#   rising.sh RESULTS "BOARD LEVELS" "BLAST LEVELS" "PENDING"
# With s a board level's share of the clock left, averaged over its seeds:
#   - within an episode (levels 1-9, 11-19, 21-29, 31-39) no level's mean s is more than 0.05
#     above the level before it (the nearest earlier level of the episode that is listed);
#   - the episodes' mean s (the mean of their levels' mean s) fall from EP01 to EP04 (over the
#     episodes listed);
#   - the blast bot's mean game time rises from level to level (10, 20, 30, 40, those listed).
# Only the levels listed are compared, so the check grows with the campaign. PENDING names rules
# whose failure is reported but does not fail the check: "rise:NN" (level NN against the one before
# it), "episode:EPnn" (episode nn against the one before it) and "blast:NN" (blast level NN against
# the one before it).
set -u
results=$1 board=$2 blast=$3 pending=${4:-}
status=0
data=""
for level in $board $blast; do
    file="$results/level$level.txt"
    if [ ! -s "$file" ]; then
        echo "level $level: no recorded results ($file)"
        status=1
        continue
    fi
    data+=$(awk -v level="$level" '{print level, $0}' "$file")$'\n'
done
[ "$status" -eq 0 ] || exit 1
printf '%s' "$data" | awk -v board="$board" -v blast="$blast" -v pending="$pending" '
function episode(n) { return int((n - 1) / 10) + 1 }
function rule(key, ok, text) {
    if (ok) { print "ok      " text; return }
    if (key in waiting) { print "PENDING " text " (reported only: " key ")"; return }
    print "FAILED  " text
    failed = 1
}
BEGIN { np = split(pending, keys, " "); for (i = 1; i <= np; ++i) waiting[keys[i]] = 1 }
# "NN seed S left L of C" or "NN seed S time G top R"
$2 == "seed" && $4 == "left" && $7 > 0 { s = $5 / $7; sum[$1] += s; count[$1]++; if (!($1 in low) || s < low[$1]) low[$1] = s }
$2 == "seed" && $4 == "time" { time[$1] += $5; runs[$1]++; if (!($1 in lowrow) || $7 < lowrow[$1]) lowrow[$1] = $7 }
END {
    nb = split(board, levels, " ")
    print "board levels: mean and lowest share of the clock left over the seeds"
    for (i = 1; i <= nb; ++i) {
        l = levels[i]
        if (!count[l]) { print "FAILED  level " l ": no figures"; failed = 1; exit 1 }
        mean[l] = sum[l] / count[l]
        printf "  level %s (EP%02d): mean %.4f, lowest %.4f, %d seeds\n", l, episode(l + 0), mean[l], low[l], count[l]
    }
    for (i = 2; i <= nb; ++i) {
        l = levels[i]
        for (j = i - 1; j >= 1 && episode(levels[j] + 0) != episode(l + 0); --j) {}
        if (j < 1) continue
        p = levels[j]
        rule("rise:" l, mean[l] <= mean[p] + 0.05,
             sprintf("level %s mean %.4f is at most 0.05 above level %s mean %.4f", l, mean[l], p, mean[p]))
    }
    ne = 0
    for (i = 1; i <= nb; ++i) {
        e = episode(levels[i] + 0)
        if (!(e in esum)) order[++ne] = e
        esum[e] += mean[levels[i]]
        ecount[e]++
    }
    for (i = 1; i <= ne; ++i) {
        e = order[i]
        printf "  episode EP%02d: mean %.4f over %d levels\n", e, esum[e] / ecount[e], ecount[e]
    }
    for (i = 2; i <= ne; ++i) {
        e = order[i]; p = order[i - 1]
        rule(sprintf("episode:EP%02d", e), esum[e] / ecount[e] < esum[p] / ecount[p],
             sprintf("episode EP%02d mean %.4f is below episode EP%02d mean %.4f", e, esum[e] / ecount[e], p,
                     esum[p] / ecount[p]))
    }
    nk = split(blast, games, " ")
    if (nk > 0) print "blast levels: mean game time over the seeds"
    for (i = 1; i <= nk; ++i) {
        g = games[i]
        if (!runs[g]) { print "FAILED  level " g ": no figures"; failed = 1; exit 1 }
        gmean[g] = time[g] / runs[g]
        printf "  level %s: mean game time %.0f ms, lowest top row %d, %d seeds\n", g, gmean[g], lowrow[g], runs[g]
    }
    for (i = 2; i <= nk; ++i) {
        g = games[i]; p = games[i - 1]
        rule("blast:" g, gmean[g] > gmean[p],
             sprintf("blast level %s mean game time %.0f ms is above level %s mean %.0f ms", g, gmean[g], p, gmean[p]))
    }
    exit failed
}'
