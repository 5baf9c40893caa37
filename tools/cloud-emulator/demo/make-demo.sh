#!/usr/bin/env bash
# Regenerates the demo captures in captures/ (they are committed, so builds and CI never
# need these tools). Needs ImageMagick, espeak-ng and ffmpeg:
#   apt-get install imagemagick espeak-ng ffmpeg
set -euo pipefail
cd "$(dirname "$0")"
out=captures
rm -rf "$out"
mkdir -p "$out"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# Pictures, drawn.
convert -size 480x320 gradient:'#ff9a3c-#5b2a86' \
  -fill '#ffd56b' -draw 'circle 240,250 240,190' \
  -fill '#1d1b3a' -draw 'rectangle 0,260 480,320' \
  -alpha off -depth 8 -strip "$out/sunset.png"
convert -size 480x320 xc:white \
  -fill '#3b82f6' -draw 'rectangle 60,200 110,280' \
  -fill '#10b981' -draw 'rectangle 150,140 200,280' \
  -fill '#f59e0b' -draw 'rectangle 240,90 290,280' \
  -fill '#ef4444' -draw 'rectangle 330,40 380,280' \
  -stroke black -strokewidth 2 -draw 'line 40,280 440,280' -draw 'line 40,20 40,280' \
  -stroke none -fill black -font "$font" -pointsize 18 -annotate +150+310 'Captures per week' \
  -depth 8 -strip "$out/chart.png"
convert -size 480x320 xc:'#f8f8f2' \
  -fill none -stroke '#2563eb' -strokewidth 4 -draw 'roundrectangle 30,30 450,290 20,20' \
  -stroke none -fill '#111827' -font "$font" -pointsize 26 \
  -annotate +60+90 'Sprint plan' -pointsize 20 \
  -annotate +60+140 '1. sync every minute' \
  -annotate +60+180 '2. tags from the player' \
  -annotate +60+220 '3. export to a folder' \
  -quality 80 -strip "$out/whiteboard.jpg"
# A phone-sized picture, larger than the screen: shown fitted, or at its
# natural size.
convert -size 2400x1600 gradient:'#7dd3fc-#fef3c7' \
  -fill '#475569' -draw 'polygon 0,1600 0,1000 500,520 900,980 1300,600 1800,1100 2400,700 2400,1600' \
  -fill '#f8fafc' -draw 'polygon 430,590 500,520 570,600 520,580' \
  -fill '#f8fafc' -draw 'polygon 1240,660 1300,600 1370,680 1300,650' \
  -fill '#166534' -draw 'polygon 0,1600 0,1300 700,1150 1500,1350 2400,1200 2400,1600' \
  -fill '#fde047' -draw 'circle 1950,300 1950,180' \
  -quality 85 -strip "$out/mountains.jpg"

# Text clips.
printf 'Buy milk, eggs and bread.\nCall the dentist before Friday.\nPick up the parcel at the post office.\n' \
  > "$out/errands.txt"
printf 'Meeting notes, 10 December\n- Demo runs against the local emulator.\n- Voice memos play in the audio player.\n' \
  > "$out/meeting-notes.txt"
printf '床前明月光，\n疑是地上霜。\n举头望明月，\n低头思故乡。\n' > "$out/静夜思.txt"
printf '明天上午十点开会，记得带上笔记本电脑。\n' > "$out/备忘.txt"
# Long enough to need the text viewer's scroll bar.
for day in 一 二 三 四 五 六 七; do
  printf '第%s天\n' "$day"
  printf '早上六点起床，在旅馆楼下的小店吃了一碗热腾腾的面条。'
  printf '上午沿着河边慢慢走，看见渔船一条接一条地回到码头，岸上的人忙着把鱼搬上车。'
  printf '中午在山脚下的茶馆休息，老板给我们讲了这座小城的故事。'
  printf '下午爬到山顶，风很大，远处的田野和村庄像一幅画。'
  printf '晚上整理照片，把今天的见闻记下来，准备明天继续出发。\n\n'
done > "$out/旅行日记.txt"

# Voice recordings: synthesised speech, mono, low bit rates to stay small.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
espeak-ng -v en -s 150 -w "$tmp/memo.wav" "This is a voice memo recorded for the Quillory demo."
espeak-ng -v en -s 150 -w "$tmp/reminder.wav" "Reminder: water the plants on Sunday."
espeak-ng -v cmn -s 140 -w "$tmp/zh.wav" "你好，这是一段中文语音备忘。"
ffmpeg -loglevel error -y -i "$tmp/memo.wav" -ac 1 -ar 22050 -c:a libmp3lame -b:a 32k "$out/voice-memo.mp3"
ffmpeg -loglevel error -y -i "$tmp/zh.wav" -ac 1 -ar 22050 -c:a aac -b:a 32k "$out/语音备忘.m4a"
ffmpeg -loglevel error -y -i "$tmp/reminder.wav" -ac 1 -ar 22050 -c:a aac -b:a 32k -f adts "$out/reminder.aac"

ls -l "$out"
