; RADAR:
; sweeps its radar
; while it roams; a tank
; near is chased and shot.
         IFRAD SEEN
ROAM     RADAR
         JZ CHASE
         SEEK F,TANK
         JZ SHOOT
         SEEK R,TANK
         JZ RSIDE
         SEEK L,TANK
         JZ LSIDE
         TOUCH F,EMPTY
         JNZ TURN
         FORWD 1
         JMP ROAM
TURN     RIGHT 1
         JMP ROAM
RSIDE    RIGHT 1
         JMP ROAM
LSIDE    LEFT 1
         JMP ROAM
SHOOT    FILO X
         JMP ROAM
; X right, Y ahead of it
CHASE    CMP X,0
         JZ LINEY
         CMP Y,0
         JZ LINEX
         FORWD 1
         JMP ROAM
LINEY    SEEK F,TANK
         JZ SHOOT
         RIGHT 2
         JMP ROAM
LINEX    SGN A,X
         CMP A,1
         JZ RSIDE
         JMP LSIDE
SEEN     SEEK F,TANK
         JNZ SEEN2
         FILO X
SEEN2    IRET
