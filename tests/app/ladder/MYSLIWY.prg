; MYSLIWY: the strongest
; of the ladder: looks
; down four lines, for a
; hidden tank too, lobs
; over cover, sweeps its
; radar every third look,
; avoids mines and dodges.
         IFSHT DODGE
SCAN     SEEK F,TANK
         JZ AHEAD
         SEEK F,BRANCH
         JNZ S2
         LOOK F,X
         CMP X,11
         JZ AHEAD2
S2       SEEK R,TANK
         JZ RSIDE
         SEEK R,BRANCH
         JNZ S3
         LOOK R,X
         CMP X,11
         JZ RSIDE
S3       SEEK L,TANK
         JZ LSIDE
         SEEK L,BRANCH
         JNZ S4
         LOOK L,X
         CMP X,11
         JZ LSIDE
S4       SEEK B,TANK
         JZ REAR
         SEEK B,BRANCH
         JNZ S5
         LOOK B,X
         CMP X,11
         JZ REAR
S5       INC E
         CMP E,3
         JC ROAM
         MOV E,0
         RADAR
         JZ NEAR
ROAM     TOUCH F,EMPTY
         JNZ TURN
         TOUCH F,MINE
         JZ TURN
         FORWD 1
         JMP SCAN
TURN     RIGHT 1
         JMP SCAN
AHEAD2   SEEK F,BRANCH
AHEAD    MOV C,X
         SEEK F,USED
         CMP X,C
         JC LOB
         FILO C
         JMP SCAN
LOB      ATOM A
         CMP A,0
         JZ ROAM
         FIRE C
         JMP SCAN
RSIDE    RIGHT 1
         JMP SCAN
LSIDE    LEFT 1
         JMP SCAN
REAR     RIGHT 2
         JMP SCAN
NEAR     CMP Y,0
         JZ SCAN
         CMP X,0
         JZ SCAN
         JMP ROAM
DODGE    TOUCH R,EMPTY
         JNZ DLEFT
         TOUCH R,MINE
         JZ DLEFT
         RIGHT 1
         FORWD 1
         IRET
DLEFT    LEFT 1
         TOUCH F,EMPTY
         JNZ DOUT
         FORWD 1
DOUT     IRET
