#!/usr/bin/env bash
# The campaign checks on small fixtures: bot-wins.sh with a stand-in for leveldemo that prints
# given lines, and rising.sh on hand-written results. Prints each failed expectation; exit 1 on any.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect() { # expect NAME WANTED-STATUS COMMAND...
    local name=$1 wanted=$2
    shift 2
    "$@" >"$work/out" 2>&1
    local status=$?
    if { [ "$wanted" = 0 ] && [ "$status" -ne 0 ]; } || { [ "$wanted" != 0 ] && [ "$status" -eq 0 ]; }; then
        echo "FAIL $name: exit $status, wanted $wanted"
        sed 's/^/    /' "$work/out"
        failures=$((failures + 1))
    fi
}
same() { # same NAME FILE TEXT
    if [ "$(cat "$2" 2>/dev/null)" != "$3" ]; then
        echo "FAIL $1: $2 holds"
        sed 's/^/    /' "$2" 2>/dev/null
        failures=$((failures + 1))
    fi
}

# A stand-in for leveldemo: the lines of $work/seedS for --seed S.
tool="$work/fake-leveldemo"
cat >"$tool" <<'TOOL'
#!/usr/bin/env bash
echo "$*" >>"$(dirname "$0")/calls"
while [ $# -gt 0 ]; do [ "$1" = --seed ] && seed=$2; shift; done
cat "$(dirname "$0")/seed$seed"
TOOL
chmod +x "$tool"
board() { # board L1 L2 L3: the three seeds' time left of a 1000 ms clock on level 5
    local seed=1
    for left in "$@"; do
        if [ "$left" = lost ]; then
            printf 'bot: developer mode off\n' >"$work/seed$seed"
        else
            printf 'result 5 state 1 score 10\ntime left %s of 1000 ms\nbot: level 5 won\n' "$left" >"$work/seed$seed"
        fi
        seed=$((seed + 1))
    done
}
board 400 300 151
expect "margin met" 0 bash "$here/bot-wins.sh" board "$tool" 05 0.15 "$work/results"
same "figures recorded" "$work/results/level05.txt" "seed 1 left 400 of 1000
seed 2 left 300 of 1000
seed 3 left 151 of 1000"
board 400 150 300
expect "a share at the margin fails" 1 bash "$here/bot-wins.sh" board "$tool" 05 0.15 "$work/results"
expect "a pending margin is reported only" 0 bash "$here/bot-wins.sh" board "$tool" 05 0.15 "$work/results" pending
board 400 lost 300
expect "a lost seed fails" 1 bash "$here/bot-wins.sh" board "$tool" 05 0.15 "$work/results"
expect "a lost seed fails though pending" 1 bash "$here/bot-wins.sh" board "$tool" 05 0.15 "$work/results" pending
# At a person's pace: seed 1 alone, with --human-pace, recorded apart with the winning state.
rm -f "$work/calls" "$work/results/level05.txt"
board 400 lost lost
expect "human pace: seed 1 won" 0 bash "$here/bot-wins.sh" human "$tool" 05 0 "$work/results"
same "human pace: seed 1 recorded apart" "$work/results/human-level05.txt" "seed 1 left 400 of 1000 state 1"
[ ! -e "$work/results/level05.txt" ] || { echo "FAIL human pace: the seeds' record written"; failures=$((failures + 1)); }
same "human pace: one run, at that pace" "$work/calls" "--level 5 --bot --human-pace --fast --no-draw --seed 1 --frames 1000000"
board lost 400 400
expect "human pace: a lost game fails" 1 bash "$here/bot-wins.sh" human "$tool" 05 0 "$work/results"
board 0 400 400
expect "human pace: no time left fails" 1 bash "$here/bot-wins.sh" human "$tool" 05 0 "$work/results"
for seed in 1 2 3; do printf 'top row %s\nresult 10 state 2 score 5\ngame time %s ms\n' $((seed - 1)) $((seed * 100)) >"$work/seed$seed"; done
expect "a blast top row 0 fails" 1 bash "$here/bot-wins.sh" blast "$tool" 10 1 "$work/results"
same "blast figures recorded" "$work/results/level10.txt" "seed 1 time 100 top 0
seed 2 time 200 top 1
seed 3 time 300 top 2"

# rising.sh on results: "NN S1 S2 S3" shares (of a clock of 1000) or blast game times.
results() {
    rm -rf "$work/r"
    mkdir -p "$work/r"
    local line level
    for line in "$@"; do
        set -- $line
        level=$1
        shift
        local seed=1
        for value in "$@"; do
            if [ $((10#$level % 10)) -eq 0 ]; then
                echo "seed $seed time $value top 3" >>"$work/r/level$level.txt"
            else
                echo "seed $seed left $value of 1000" >>"$work/r/level$level.txt"
            fi
            seed=$((seed + 1))
        done
    done
}
results "01 900 900 900" "03 940 950 960" "11 500 500 500" "12 540 550 560" "10 100 100 100" "20 200 200 200"
expect "rising holds" 0 bash "$here/rising.sh" "$work/r" "01 03 11 12" "10 20" ""
results "01 900 900 900" "03 950 960 960" "11 500 500 500" "10 100 100 100" "20 200 200 200"
expect "more than 0.05 above the level before (the nearest one listed)" 1 bash "$here/rising.sh" "$work/r" "01 03 11" "10 20" ""
expect "a pending rise is reported only" 0 bash "$here/rising.sh" "$work/r" "01 03 11" "10 20" "rise:03"
results "09 100 100 100" "11 500 500 500" "10 100 100 100"
expect "a new episode's first level may rise, but the episode's mean must fall" 1 bash "$here/rising.sh" "$work/r" "09 11" "10" ""
expect "a pending episode is reported only" 0 bash "$here/rising.sh" "$work/r" "09 11" "10" "episode:EP02"
results "01 900 900 900" "10 300 300 300" "20 100 200 300"
expect "the blast game time must rise" 1 bash "$here/rising.sh" "$work/r" "01" "10 20" ""
expect "results missing" 1 bash "$here/rising.sh" "$work/r" "01 02" "10 20" ""
[ "$failures" -eq 0 ] || exit 1
echo "all campaign script checks passed"
