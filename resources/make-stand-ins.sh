#!/usr/bin/env bash
# Draws the client's stand-in pictures below resources/image with ImageMagick.
# The pictures are simple shapes of our own; the generated files are kept in
# the repository, so this runs only when a picture is to change.
set -euo pipefail
cd "$(dirname "$0")"
im=/usr/bin/convert   # ImageMagick itself, not a wrapper earlier in PATH
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
# The last argument is the output file; the rest are drawing options.
png() {
  local out="${*: -1}"
  "$im" "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time,tIME "$out"
}

red='rgb(218,36,48)'
dark='rgb(51,51,51)'
pink='rgb(249,187,191)'

mkdir -p image/wexla image/mainInterFace/ButtonImage image/applicationIcons image/subInterFace/mailPreviewImage \
  image/mainInterFace/MailFolderImage image/mainInterFace/treeCtrlImage image/subInterFace/mailHestoryImage

# Application icon: a red rounded square with a white "Z", three sizes.
png -size 48x48 xc:none -fill "$red" -draw 'roundrectangle 0,0 47,47 10,10' \
    -fill white -font "$font" -pointsize 34 -gravity center -annotate +0+1 'Z' /tmp/zemto-app.png
"$im" /tmp/zemto-app.png -define icon:auto-resize=48,32,16 image/App.ico
rm -f /tmp/zemto-app.png

# Login banners, 364 x 140: the brand name on its colour.
png -size 364x140 gradient:"$red"-'rgb(150,20,30)' \
    -fill 'rgba(255,255,255,0.18)' -draw 'circle 320,30 380,30' -draw 'circle 30,140 90,140' \
    -fill white -font "$font" -pointsize 40 -gravity center -annotate +0-10 'Zemto' \
    -pointsize 14 -annotate +0+28 'enterprise cloud office' image/login.png
png -size 364x140 gradient:'rgb(20,120,190)'-'rgb(10,70,120)' \
    -fill 'rgba(255,255,255,0.18)' -draw 'rectangle 0,110 364,140' \
    -fill white -font "$font" -pointsize 40 -gravity center -annotate +0-10 'Wexla' \
    -pointsize 14 -annotate +0+28 'cloud workplace' image/wexla/login.png

# Busy spinner, 20 x 20 on the button's grey: eight dots, one lit per frame.
frames=()
for i in 0 1 2 3 4 5 6 7; do
  draw=()
  for d in 0 1 2 3 4 5 6 7; do
    x=$(python3 -c "import math;print(round(10+7*math.cos(math.pi*$d/4),1))")
    y=$(python3 -c "import math;print(round(10+7*math.sin(math.pi*$d/4),1))")
    if [ "$d" -eq "$i" ]; then colour=white; else colour='rgb(150,150,150)'; fi
    draw+=(-fill "$colour" -draw "circle $x,$y $(python3 -c "print($x+1.8)"),$y")
  done
  "$im" -size 20x20 xc:'rgb(204,204,204)' "${draw[@]}" "/tmp/zemto-spin-$i.gif"
  frames+=("/tmp/zemto-spin-$i.gif")
done
"$im" -delay 10 -loop 0 "${frames[@]}" -strip image/loading.gif
rm -f "${frames[@]}"

# Default head picture: a grey figure on a light circle.
png -size 72x72 xc:none -fill 'rgb(225,228,232)' -draw 'circle 36,36 36,1' \
    -fill 'rgb(160,166,175)' -draw 'circle 36,28 36,14' -draw 'ellipse 36,66 22,18 180,360' image/header.png

# Close button of the dialogs, 20 x 20: a grey cross, white on red under the pointer.
png -size 20x20 xc:none -stroke "$dark" -strokewidth 2 -draw 'line 5,5 14,14' -draw 'line 14,5 5,14' \
    image/mainInterFace/1.png
png -size 20x20 xc:none -fill "$red" -draw 'circle 9.5,9.5 9.5,0' \
    -stroke white -strokewidth 2 -draw 'line 6,6 13,13' -draw 'line 13,6 6,13' image/mainInterFace/2.png

# Head mask, 36 x 36: black keeps, white is cut away (a circle).
png -size 36x36 xc:white -fill black -draw 'circle 17.5,17.5 17.5,0' image/mainInterFace/y2.png

# Top-bar buttons, 20 x 20: pink when idle, white when active.
book() { png -size 20x20 xc:none -fill none -stroke "$1" -strokewidth 2 -draw 'rectangle 4,2 16,17' \
         -fill "$1" -stroke none -draw 'circle 10,8 10,5' -draw 'rectangle 6,12 14,14' "$2"; }
grid() { png -size 20x20 xc:none -fill "$1" -draw 'rectangle 2,2 8,8' -draw 'rectangle 11,2 17,8' \
         -draw 'rectangle 2,11 8,17' -draw 'rectangle 11,11 17,17' "$2"; }
# The settings gear is drawn at the settings button's own size, 14 x 14.
gear() { png -size 14x14 xc:none -stroke "$1" -strokewidth 2 -draw 'line 7,0.5 7,13.5' -draw 'line 0.5,7 13.5,7' \
         -draw 'line 2.4,2.4 11.6,11.6' -draw 'line 11.6,2.4 2.4,11.6' -stroke none -fill "$1" \
         -draw 'circle 7,7 7,2.5' -fill none -stroke 'rgb(220,48,60)' -strokewidth 1.5 -draw 'circle 7,7 7,5' "$2"; }
book "$pink" image/mainInterFace/ButtonImage/address.png
book white image/mainInterFace/ButtonImage/address_light.png
grid "$pink" image/mainInterFace/ButtonImage/server.png
grid white image/mainInterFace/ButtonImage/server_light.png
gear "$pink" image/mainInterFace/ButtonImage/set.png
gear white image/mainInterFace/ButtonImage/set_light.png
png -size 20x20 xc:none -fill none -stroke white -strokewidth 2 -draw 'rectangle 3,3 16,16' \
    image/mainInterFace/ButtonImage/max.png
png -size 20x20 xc:none -fill none -stroke white -strokewidth 2 -draw 'rectangle 2,6 12,16' \
    -draw 'polyline 6,6 6,2 17,2 17,12 12,12' image/mainInterFace/ButtonImage/shrink.png

# Application-centre overlays, 16 x 16: a gold badge with a tick, a grey padlock.
png -size 16x16 xc:none -fill 'rgb(240,170,20)' -draw 'circle 7.5,7.5 7.5,0' \
    -stroke white -strokewidth 2 -fill none -draw 'polyline 4,8 7,11 12,5' image/applicationIcons/author.png
png -size 16x16 xc:none -fill none -stroke 'rgb(110,110,110)' -strokewidth 2 -draw 'arc 4,1 12,11 180,360' \
    -stroke none -fill 'rgb(110,110,110)' -draw 'rectangle 2,7 13,15' image/applicationIcons/_private.png

# Mail preview placeholders, 120 x 90: an envelope, and a page with lines.
png -size 120x90 xc:'rgb(245,245,245)' -fill white -stroke 'rgb(180,180,180)' -strokewidth 2 \
    -draw 'rectangle 20,20 100,70' -fill none -draw 'polyline 20,20 60,50 100,20' \
    image/subInterFace/mailPreviewImage/envelope.png
png -size 120x90 xc:'rgb(245,245,245)' -fill white -stroke 'rgb(180,180,180)' -strokewidth 2 \
    -draw 'rectangle 35,10 85,80' -stroke 'rgb(200,200,200)' -strokewidth 3 \
    -draw 'line 43,25 77,25' -draw 'line 43,37 77,37' -draw 'line 43,49 77,49' -draw 'line 43,61 65,61' \
    image/subInterFace/mailPreviewImage/page.png

# Mail-folder tree icons, 16 x 16: a folder in its own colour with a mark,
# the account a head, adding an account a plus on a circle (drawn with its
# transparent background as mask).
folder() { png -size 16x16 xc:none -fill "$1" -draw 'polygon 1,3 6,3 7,5 15,5 15,14 1,14' \
           -fill white -draw "$2" "$3"; }
png -size 16x16 xc:none -fill 'rgb(70,120,200)' -draw 'circle 8,5 8,1' -draw 'ellipse 8,15 6,5 180,360' \
    image/mainInterFace/MailFolderImage/帐号.png
folder 'rgb(90,150,220)' 'rectangle 5,8 11,9' image/mainInterFace/MailFolderImage/收件箱.png
folder 'rgb(90,170,110)' 'polygon 5,7 11,9 5,11' image/mainInterFace/MailFolderImage/发件箱.png
folder 'rgb(60,160,160)' 'polyline 4,9 7,12 12,7' image/mainInterFace/MailFolderImage/已发送.png
folder 'rgb(200,170,60)' 'rectangle 5,7 11,8' image/mainInterFace/MailFolderImage/草稿箱.png
folder 'rgb(150,150,150)' 'rectangle 6,7 10,12' image/mainInterFace/MailFolderImage/已删除.png
folder 'rgb(200,90,60)' 'circle 8,9 8,7' image/mainInterFace/MailFolderImage/垃圾邮件.png
png -size 16x16 xc:none -fill "$red" -draw 'circle 7.5,7.5 7.5,0' -fill white \
    -draw 'rectangle 7,3 8,12' -draw 'rectangle 3,7 12,8' image/mainInterFace/MailFolderImage/添加账号.png
for name in F2 f3 f4 yy7 yy8 yy9 yy10 yy11 yy12; do
  folder 'rgb(120,140,170)' 'rectangle 6,8 10,10' "image/mainInterFace/treeCtrlImage/$name.png"
done

# Mail list icons, 16 x 16: a paper clip (attachment) and a tick (sent).
png -size 16x16 xc:none -fill none -stroke "$dark" -strokewidth 1.5 \
    -draw 'polyline 10,4 10,12 6,12 6,3 12,3 12,13' image/subInterFace/mailHestoryImage/带附件.png
png -size 16x16 xc:none -fill none -stroke 'rgb(60,160,90)' -strokewidth 2 -draw 'polyline 3,8 7,12 13,4' \
    image/subInterFace/mailHestoryImage/已发送.png
