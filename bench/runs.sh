# The runs the benchmarks measure, the same in every script: stampwise-run's settings and the
# other tools' commands for the same work.

# A simulation with time stamps on and sub-folders on.
simulate=(--simulate --set 'Folder Settings\SubDir=1'
          --set 'File Settings\DateTime=1' --set 'Folder Settings\DateTime=1'
          --set 'File Settings\ModifiedValue=2010-10-10 10:10:10'
          --set 'Folder Settings\ModifiedValue=2010-10-10 10:10:10')
find_stamps=(-printf '%p %T@ %A@ %C@ %m\n')

# A real run setting the modified and accessed stamps of every file and folder.
stamp='2010-10-10 10:10:10'
restamp=(--set 'Folder Settings\SubDir=1'
         --set 'File Settings\DateTime=1' --set 'Folder Settings\DateTime=1'
         --set 'File Settings\CreatedDate=0' --set 'File Settings\CreatedTime=0'
         --set 'Folder Settings\CreatedDate=0' --set 'Folder Settings\CreatedTime=0'
         --set "File Settings\\ModifiedValue=$stamp" --set "File Settings\\AccessedValue=$stamp"
         --set "Folder Settings\\ModifiedValue=$stamp" --set "Folder Settings\\AccessedValue=$stamp")
touch_all() { find "$1" -print0 | xargs -0 touch -m -a -d "$stamp"; }

# The photo date (and time) of JPEGs, the file stamps left alone.
photo_value='2021-07-04 09:15:00'
photo_date=(--set 'File Settings\DateTime=1' --set 'File Settings\PhotoDate=1'
            --set 'File Settings\PhotoTime=1' --set "File Settings\\PhotoValue=$photo_value")
for file_stamp in Created Modified Accessed; do
  photo_date+=(--set "File Settings\\${file_stamp}Date=0" --set "File Settings\\${file_stamp}Time=0")
done
jhead_date=(jhead -ts2021:07:04-09:15:00)

# /usr/bin/time runs programs, not functions.
export -f touch_all
export stamp
