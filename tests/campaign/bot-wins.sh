#!/usr/bin/env bash
# One level of the campaign played by the bots for the seeds 1, 2 and 3, headless, on the manual
# clock and without drawing:
#   bot-wins.sh board LEVELDEMO NN MARGIN RESULTS [pending]
#     every seed wins the board level NN with more than MARGIN of its clock left
#     ("time left L of C ms": L / C > MARGIN);
#   bot-wins.sh blast LEVELDEMO NN 1 RESULTS [pending]
#     every seed wins the blast level NN with a top row R of at least 1 ("top row R");
#   bot-wins.sh human LEVELDEMO NN MARGIN RESULTS [pending]
#     the board bot at a person's pace (--human-pace), seed 1 only, wins the board level NN with
#     more than MARGIN of its clock left; its figures go to RESULTS/human-levelNN.txt as
#     "seed 1 left L of C state S" (state 2: won as an expert).
# Each seed's figures go to RESULTS/levelNN.txt ("seed S left L of C" or "seed S time G top R"),
# which the rising-difficulty check reads. With "pending" a margin (or top row) that falls short is
# reported but does not fail the case; a lost game always fails it.
# Runs from the folder that holds the game's content.
set -u
kind=$1 tool=$2 level=$3 margin=$4 results=$5 pending=${6:-}
number=$((10#$level))
mkdir -p "$results"
record="$results/level$level.txt"
seeds="1 2 3" pace=()
if [ "$kind" = human ]; then
    record="$results/human-level$level.txt" seeds=1 pace=(--human-pace)
fi
rm -f "$record"
failed=0 short=0
for seed in $seeds; do
    scratch=$(mktemp -d)
    mkdir -p "$scratch/data" "$scratch/run"
    out=$(QUORVALE_HEADLESS=1 XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/run" \
        "$tool" --level "$number" --bot "${pace[@]}" --fast --no-draw --seed "$seed" --frames 1000000 2>"$scratch/err")
    status=$?
    result=$(printf '%s\n' "$out" | grep -m1 "^result $number state ")
    state=$(printf '%s\n' "$result" | awk '{print $4}')
    if [ "$status" -ne 0 ] || [ -z "$result" ]; then
        echo "level $number seed $seed: not won (exit $status)"
        printf '%s\n' "$out"
        tail -n 20 "$scratch/err"
        failed=1
        rm -rf "$scratch"
        continue
    fi
    rm -rf "$scratch"
    if [ "$kind" != blast ]; then
        read -r left clock < <(printf '%s\n' "$out" | awk '/^time left [0-9]+ of [0-9]+ ms$/ {print $3, $5; exit}')
        if [ -z "${left:-}" ] || [ -z "${clock:-}" ] || [ "$clock" -le 0 ]; then
            echo "level $number seed $seed: no \"time left L of C ms\" line"
            printf '%s\n' "$out"
            failed=1
            continue
        fi
        if [ "$kind" = human ]; then
            echo "seed $seed left $left of $clock state $state" >>"$record"
        else
            echo "seed $seed left $left of $clock" >>"$record"
        fi
        share=$(awk -v l="$left" -v c="$clock" 'BEGIN {printf "%.4f", l / c}')
        if awk -v s="$share" -v m="$margin" 'BEGIN {exit !(s > m)}'; then
            echo "level $number seed $seed: won (state $state), $left of $clock ms left, share $share"
        else
            echo "level $number seed $seed: won (state $state), $left of $clock ms left, share $share, not above $margin"
            short=1
        fi
    else
        row=$(printf '%s\n' "$out" | awk '/^top row -?[0-9]+$/ {print $3; exit}')
        time=$(printf '%s\n' "$out" | awk '/^game time [0-9]+ ms$/ {print $3; exit}')
        if [ "$state" != 2 ] || [ -z "$row" ] || [ -z "$time" ]; then
            echo "level $number seed $seed: not won (state ${state:-none}, top row ${row:-none}, game time ${time:-none})"
            printf '%s\n' "$out"
            failed=1
            continue
        fi
        echo "seed $seed time $time top $row" >>"$record"
        if [ "$row" -ge "$margin" ]; then
            echo "level $number seed $seed: won, game time $time ms, top row $row"
        else
            echo "level $number seed $seed: won, game time $time ms, top row $row, below $margin"
            short=1
        fi
    fi
done
if [ "$short" -ne 0 ]; then
    if [ "$pending" = pending ]; then
        echo "level $number: the margin falls short; reported only, while the level waits for its new description"
    else
        failed=1
    fi
fi
exit "$failed"
